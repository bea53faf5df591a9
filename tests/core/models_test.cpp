/*
 * Tests the model types. Generated ids have the version 4 form and are unique, and block type
 * names round-trip and print with a prefix. New blocks own separate lists, and copyWith makes a
 * new object that keeps the id and the lists not given. deepCopy renews every id and drops custom
 * widths. Diagram copies share their children list, and InsertPosition compares and hashes by all
 * four fields.
 */
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>
#include <unordered_set>

#include "models/canvas_state.h"
#include "models/diagram_model.h"
#include "models/insert_position.h"
#include "models/korvi_element.h"
#include "models/uuid.h"

namespace korvi {
namespace {

using T = KorviElementType;

ElementPtr instruction(std::string text) {
  return KorviElement::create(std::move(text), T::instruction);
}

TEST(IdTest, IsVersion4Rfc4122AndUnique) {
  // Lowercase hex in 8-4-4-4-12 groups, version nibble 4 and variant nibble 8, 9, a or b; all 1000
  // ids must be distinct.
  const std::regex form("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
  std::set<std::string> seen;
  for (int i = 0; i < 1000; ++i) {
    const std::string id = newId();
    ASSERT_TRUE(std::regex_match(id, form)) << id;
    seen.insert(id);
  }
  EXPECT_EQ(seen.size(), 1000u);
}

TEST(KorviElementTypeTest, NamesAndPrintedForm) {
  const std::pair<T, const char*> cases[] = {{T::instruction, "instruction"},
                                             {T::loopWhile, "loopWhile"},
                                             {T::loopDoWhile, "loopDoWhile"},
                                             {T::alternative, "alternative"},
                                             {T::functionCall, "functionCall"}};
  for (const auto& [type, name] : cases) {
    EXPECT_EQ(elementTypeName(type), name);
    EXPECT_EQ(elementTypeFromName(name), type);
    std::ostringstream printed;
    printed << type;
    EXPECT_EQ(printed.str(), std::string("KorviElementType.") + name);
  }
  // Lookup is case-sensitive, and the empty name matches no type.
  EXPECT_EQ(elementTypeFromName("Instruction"), std::nullopt);
  EXPECT_EQ(elementTypeFromName(""), std::nullopt);
}

TEST(KorviElementTest, NewBlocksHaveOwnIdsAndListsAndNoCustomWidth) {
  const auto a = instruction("x");
  const auto b = instruction("x");
  EXPECT_EQ(a->id().size(), 36u);
  EXPECT_EQ(a->id()[14], '4');
  EXPECT_NE(a->id(), b->id());
  // Six distinct pointers: every new block gets three list objects of its own, shared with no
  // other block.
  const std::set<const void*> lists = {a->children().get(),    a->trueBranch().get(),
                                       a->falseBranch().get(), b->children().get(),
                                       b->trueBranch().get(),  b->falseBranch().get()};
  EXPECT_EQ(lists.size(), 6u);
  EXPECT_TRUE(a->children()->empty() && a->trueBranch()->empty() && a->falseBranch()->empty());
  EXPECT_EQ(a->customTrueWidth(), std::nullopt);
}

TEST(KorviElementTest, CopyWithKeepsWhatIsNotGivenAndNeverClearsTheWidth) {
  const auto alt =
      KorviElement::create("c", T::alternative, {.id = "a1", .customTrueWidth = 120.0});
  const auto same = alt->copyWith();
  EXPECT_NE(same, alt);
  EXPECT_EQ(same->id(), "a1");
  EXPECT_EQ(same->type(), T::alternative);
  EXPECT_EQ(same->text(), "c");
  // A copy with no changes is a new object that shares the very same list objects, compared by
  // pointer.
  EXPECT_EQ(same->children(), alt->children());
  EXPECT_EQ(same->trueBranch(), alt->trueBranch());
  EXPECT_EQ(same->falseBranch(), alt->falseBranch());
  EXPECT_EQ(same->customTrueWidth(), 120.0);

  const auto branch = makeElementList({instruction("t")});
  const auto changed = alt->copyWith({.text = "d", .trueBranch = branch, .customTrueWidth = 90.0});
  EXPECT_EQ(changed->text(), "d");
  EXPECT_EQ(changed->trueBranch(), branch);
  EXPECT_EQ(changed->falseBranch(), alt->falseBranch());
  EXPECT_EQ(changed->customTrueWidth(), 90.0);
  // An omitted width keeps the current one, so copyWith can change a width but never clear it back
  // to none.
  EXPECT_EQ(changed->copyWith({.text = "e"})->customTrueWidth(), 90.0);
}

TEST(KorviElementTest, DeepCopyRenewsEveryIdAndDropsCustomWidths) {
  const auto inner = KorviElement::create("inner", T::alternative, {.customTrueWidth = 50.0});
  const auto alt =
      KorviElement::create("c", T::alternative,
                           {.trueBranch = makeElementList({instruction("t1"), inner}),
                            .falseBranch = makeElementList({instruction("f1"), instruction("f2")}),
                            .customTrueWidth = 120.0});
  const auto copy = alt->deepCopy();

  EXPECT_EQ(copy->type(), T::alternative);
  EXPECT_EQ(copy->customTrueWidth(), std::nullopt);
  ASSERT_EQ(copy->trueBranch()->size(), 2u);
  ASSERT_EQ(copy->falseBranch()->size(), 2u);
  EXPECT_EQ(copy->trueBranch()->at(1)->customTrueWidth(), std::nullopt);
  std::set<std::string> ids = {alt->id(), copy->id()};
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(copy->trueBranch()->at(i)->text(), alt->trueBranch()->at(i)->text());
    EXPECT_EQ(copy->falseBranch()->at(i)->text(), alt->falseBranch()->at(i)->text());
    ids.insert({alt->trueBranch()->at(i)->id(), copy->trueBranch()->at(i)->id(),
                alt->falseBranch()->at(i)->id(), copy->falseBranch()->at(i)->id()});
  }
  // Five blocks in the source (alternative, t1, inner, f1, f2) and five in the copy give ten ids,
  // so none is reused.
  EXPECT_EQ(ids.size(), 10u);
  EXPECT_EQ(alt->customTrueWidth(), 120.0);  // the source is untouched
  EXPECT_EQ(inner->customTrueWidth(), 50.0);
}

TEST(DiagramModelTest, DefaultsAndCopyWith) {
  const auto diagram = DiagramModel::create({40, 40}, 1, 400);
  EXPECT_EQ(diagram->title(), "Struktogramm");
  EXPECT_EQ(diagram->id().size(), 36u);
  EXPECT_TRUE(diagram->children()->empty());
  // The renamed diagram keeps the id and shares the children list object with the original.
  const auto renamed = diagram->copyWith({.title = "Neu", .zIndex = 5});
  EXPECT_EQ(renamed->id(), diagram->id());
  EXPECT_EQ(renamed->title(), "Neu");
  EXPECT_EQ(renamed->zIndex(), 5);
  EXPECT_EQ(renamed->position(), (Point{40, 40}));
  EXPECT_EQ(renamed->width(), 400);
  EXPECT_EQ(renamed->children(), diagram->children());
}

TEST(InsertPositionTest, ComparesAndHashesByValue) {
  const InsertPosition base{"d", "p", InsertBranch::trueBranch, 2};
  const InsertPosition same{"d", "p", InsertBranch::trueBranch, 2};
  EXPECT_EQ(base, same);
  EXPECT_EQ(std::hash<InsertPosition>{}(base), std::hash<InsertPosition>{}(same));
  // Each entry differs from `base` in exactly one field; all must compare unequal and land in the
  // set, giving five entries.
  const InsertPosition others[] = {{"d", std::nullopt, InsertBranch::trueBranch, 2},
                                   {"d", "p", InsertBranch::falseBranch, 2},
                                   {"d", "p", InsertBranch::trueBranch, 3},
                                   {"e", "p", InsertBranch::trueBranch, 2}};
  std::unordered_set<InsertPosition> set = {base};
  for (const auto& other : others) {
    EXPECT_NE(base, other);
    set.insert(other);
  }
  EXPECT_EQ(set.size(), 5u);
  EXPECT_EQ(set.count(same), 1u);
}

}  // namespace
}  // namespace korvi
