/*
 * Tests the reading and writing of canvas documents as JSON. Reading cases wrap one diagram object
 * in the canvas and diagrams envelope and pass it to CanvasState::fromJson. They check the
 * defaults, the accepted forms and the exact FormatError text, which names the path to the faulty
 * value and the fault. Writing cases build models in code and check key order, number kinds, which
 * lists are written, the indented save text, and that writing, reading and writing again gives
 * equal JSON. A depth test shows that nesting up to kMaxElementDepth reads and that any deeper
 * nesting fails with an error.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

#include "models/canvas_state.h"

namespace korvi {
namespace {

using T = KorviElementType;

// One diagram of the document read from `diagramText`.
DiagramPtr readDiagram(const std::string& diagramText) {
  // The case text is spliced into the diagrams array as it stands, so text holding two objects
  // would give two diagrams; the count check below reports that.
  const auto state =
      CanvasState::fromJson(Json::parse(R"({"canvas": {"diagrams": [)" + diagramText + "]}}"));
  EXPECT_EQ(state->diagrams()->size(), 1u);
  return state->diagrams()->at(0);
}

// Returns the message of the FormatError that reading `text` throws, or "no error" when reading
// succeeds, so an unexpected pass shows up as a text mismatch. Exceptions of other types are not
// caught here.
std::string readError(const std::string& text) {
  try {
    CanvasState::fromJson(Json::parse(text));
  } catch (const FormatError& error) {
    return error.what();
  }
  return "no error";
}

// A named reading case; a null `check` means the case only has to read without throwing.
struct ReadCase {
  const char* name;
  const char* diagram;  // the diagram object, inside {"canvas": {"diagrams": [...]}}
  std::function<void(const DiagramModel&)> check;
};

TEST(JsonReadTest, DefaultsAndAcceptedForms) {
  const ReadCase cases[] = {
      {"empty diagram", "{}",
       [](const DiagramModel& d) {
         // Absent fields take defaults: a fresh 36-character id, the title "Struktogramm", the
         // origin, width 400, zIndex 0 and no blocks.
         EXPECT_EQ(d.id().size(), 36u);
         EXPECT_EQ(d.title(), "Struktogramm");
         EXPECT_EQ(d.position(), (Point{0, 0}));
         EXPECT_EQ(d.width(), 400.0);
         EXPECT_EQ(d.zIndex(), 0);
         EXPECT_TRUE(d.children()->empty());
       }},
      {"nulls read as absent",
       R"({"id": null, "title": null, "position": null, "width": null, "zIndex": null,
           "children": null})",
       [](const DiagramModel& d) {
         // An explicit null counts as a missing key, so each field takes the same default as in
         // the empty diagram.
         EXPECT_EQ(d.id().size(), 36u);
         EXPECT_EQ(d.title(), "Struktogramm");
         EXPECT_EQ(d.position(), (Point{0, 0}));
         EXPECT_EQ(d.width(), 400.0);
       }},
      {"integers where doubles go, ids of any form",
       R"({"id": "x", "title": "", "position": {"y": 7, "x": -3}, "width": 300,
           "zIndex": -2})",
       [](const DiagramModel& d) {
         // Any string is kept as the id, even one far shorter than 36 characters. An empty title
         // stays empty instead of taking the default, integers read as doubles, and key order
         // inside position does not matter.
         EXPECT_EQ(d.id(), "x");
         EXPECT_EQ(d.title(), "");
         EXPECT_EQ(d.position(), (Point{-3, 7}));
         EXPECT_EQ(d.width(), 300.0);
         EXPECT_EQ(d.zIndex(), -2);
       }},
      {"zIndex at both ends of the 64-bit range",
       R"({"zIndex": 9223372036854775807, "children": [{"type": "instruction"}]},
          {"zIndex": -9223372036854775808})",
       nullptr},
      {"bare block",
       R"({"children": [{"type": "alternative", "children": null, "trueBranch": null,
                         "customTrueWidth": null}]})",
       [](const DiagramModel& d) {
         // A block with only a type gets a fresh id, empty text, three empty lists and no custom
         // width; null lists and a null width read as absent.
         const auto& e = *d.children()->at(0);
         EXPECT_EQ(e.type(), T::alternative);
         EXPECT_EQ(e.id().size(), 36u);
         EXPECT_EQ(e.text(), "");
         EXPECT_TRUE(e.children()->empty() && e.trueBranch()->empty() && e.falseBranch()->empty());
         EXPECT_EQ(e.customTrueWidth(), std::nullopt);
       }},
      {"unused lists and unknown keys",
       R"j({"extra": [1], "children": [{"id": "i", "type": "instruction", "text": "a\nb",
           "children": [{"type": "functionCall", "text": "f()"}], "customTrueWidth": 150,
           "unknown": {"deep": true}}]})j",
       [](const DiagramModel& d) {
         // Unknown keys are ignored at any depth. A list the type does not use, such as children
         // on an instruction, is still read and kept, and a width is read on a non-alternative
         // block too.
         const auto& e = *d.children()->at(0);
         EXPECT_EQ(e.id(), "i");
         EXPECT_EQ(e.text(), "a\nb");
         ASSERT_EQ(e.children()->size(), 1u);
         EXPECT_EQ(e.children()->at(0)->type(), T::functionCall);
         EXPECT_EQ(e.customTrueWidth(), 150.0);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The zIndex case holds two diagrams, so it cannot go through readDiagram, which expects one;
    // it only has to read without throwing, showing that both 64-bit extremes are accepted.
    if (!c.check) {
      EXPECT_NO_THROW(CanvasState::fromJson(
          Json::parse(std::string(R"({"canvas": {"diagrams": [)") + c.diagram + "]}}")));
      continue;
    }
    const auto diagram = readDiagram(c.diagram);
    // Guards against a null entry before the check dereferences it.
    if (diagram) c.check(*diagram);
  }
}

TEST(JsonReadTest, DocumentsWithoutDiagrams) {
  // A missing or null canvas, a canvas without diagrams, null diagrams and an empty array all read
  // as no diagrams; unknown top-level keys such as "version" are ignored.
  for (const char* text :
       {R"({})", R"({"canvas": null})", R"({"canvas": {}})",
        R"({"canvas": {"diagrams": null}, "version": 3})", R"({"canvas": {"diagrams": []}})"}) {
    SCOPED_TRACE(text);
    EXPECT_TRUE(CanvasState::fromJson(Json::parse(text))->diagrams()->empty());
  }
}

struct FailCase {
  const char* document;
  const char* message;  // the whole text of the error
};

TEST(JsonReadTest, FailuresNameThePlaceAndTheFault) {
  // Paths join object keys with dots and add array indexes in brackets; for example,
  // canvas.diagrams[2].children[0].children[0].type is the first child of the first block of the
  // third diagram. A missing or null required value is reported as "missing", and a wrong JSON
  // kind says what was expected and what was found.
  const FailCase cases[] = {
      {R"([])", "(top level): expected an object"},
      {R"({"canvas": []})", "canvas: expected an object"},
      {R"({"canvas": {"diagrams": {}}})", "canvas.diagrams: expected an array of diagrams"},
      {R"({"canvas": {"diagrams": [{}, 3]}})", "canvas.diagrams[1]: expected a diagram object"},
      {R"({"canvas": {"diagrams": [{"id": 5}]}})",
       "canvas.diagrams[0].id: expected a string, found an integer"},
      {R"({"canvas": {"diagrams": [{"title": false}]}})",
       "canvas.diagrams[0].title: expected a string, found a boolean"},
      {R"({"canvas": {"diagrams": [{"position": [1, 2]}]}})",
       "canvas.diagrams[0].position: expected an object with x and y"},
      {R"({"canvas": {"diagrams": [{"position": {"x": 1}}]}})",
       "canvas.diagrams[0].position.y: missing; a position needs x and y"},
      {R"({"canvas": {"diagrams": [{"position": {"x": null, "y": 1}}]}})",
       "canvas.diagrams[0].position.x: missing; a position needs x and y"},
      {R"({"canvas": {"diagrams": [{"position": {"x": "1", "y": 1}}]}})",
       "canvas.diagrams[0].position.x: expected a number, found a string"},
      // Several faults in one diagram: "position" is read first, its coordinates
      // after "id" and "title".
      {R"({"canvas": {"diagrams": [{"id": 5, "title": 6, "position": 7}]}})",
       "canvas.diagrams[0].position: expected an object with x and y"},
      {R"({"canvas": {"diagrams": [{"position": {"x": "a"}, "id": 5}]}})",
       "canvas.diagrams[0].id: expected a string, found an integer"},
      {R"({"canvas": {"diagrams": [{"position": {}, "title": 6, "width": "w"}]}})",
       "canvas.diagrams[0].title: expected a string, found an integer"},
      {R"({"canvas": {"diagrams": [{"width": "400"}]}})",
       "canvas.diagrams[0].width: expected a number, found a string"},
      {R"({"canvas": {"diagrams": [{"zIndex": 2.0}]}})",
       "canvas.diagrams[0].zIndex: expected an integer, found a number with a fraction"},
      {R"({"canvas": {"diagrams": [{"zIndex": 1e2}]}})",
       "canvas.diagrams[0].zIndex: expected an integer, found a number with a fraction"},
      {R"({"canvas": {"diagrams": [{"zIndex": 9223372036854775808}]}})",
       "canvas.diagrams[0].zIndex: integer 9223372036854775808 is outside the signed 64-bit "
       "range"},
      {R"({"canvas": {"diagrams": [{"zIndex": 99999999999999999999}]}})",
       "canvas.diagrams[0].zIndex: expected an integer, found a number with a fraction"},
      {R"({"canvas": {"diagrams": [{"children": {}}]}})",
       "canvas.diagrams[0].children: expected an array of blocks, found an object"},
      {R"({"canvas": {"diagrams": [{"children": ["x"]}]}})",
       "canvas.diagrams[0].children[0]: expected a block object, found a string"},
      {R"({"canvas": {"diagrams": [{}, {}, {"children": [{"type": "instruction",
           "children": [{"text": "no type"}]}]}]}})",
       "canvas.diagrams[2].children[0].children[0].type: missing; every block needs a type"},
      {R"({"canvas": {"diagrams": [{"children": [{"type": null}]}]}})",
       "canvas.diagrams[0].children[0].type: missing; every block needs a type"},
      {R"({"canvas": {"diagrams": [{"children": [{"type": 1}]}]}})",
       "canvas.diagrams[0].children[0].type: expected a string, found an integer"},
      {R"({"canvas": {"diagrams": [{"children": [{"type": "Instruction"}]}]}})",
       "canvas.diagrams[0].children[0].type: \"Instruction\" is not a block type "
       "(instruction, loopWhile, loopDoWhile, alternative, functionCall)"},
      {R"({"canvas": {"diagrams": [{"children": [{"type": "loop"}]}]}})",
       "canvas.diagrams[0].children[0].type: \"loop\" is not a block type "
       "(instruction, loopWhile, loopDoWhile, alternative, functionCall)"},
      {R"({"canvas": {"diagrams": [{"children": [{"type": "instruction", "text": ["a"]}]}]}})",
       "canvas.diagrams[0].children[0].text: expected a string, found an array"},
      {R"({"canvas": {"diagrams": [{"children": [{"type": "alternative",
           "falseBranch": [{"type": "instruction"}, 7]}]}]}})",
       "canvas.diagrams[0].children[0].falseBranch[1]: expected a block object, found an "
       "integer"},
      {R"({"canvas": {"diagrams": [{"children": [{"type": "alternative",
           "trueBranch": "none"}]}]}})",
       "canvas.diagrams[0].children[0].trueBranch: expected an array of blocks, found a "
       "string"},
      {R"({"canvas": {"diagrams": [{"children": [{"type": "alternative",
           "customTrueWidth": "150"}]}]}})",
       "canvas.diagrams[0].children[0].customTrueWidth: expected a number, found a string"},
  };
  // Only the first fault is reported. 2.0 and 1e2 count as having a fraction although their values
  // are whole. 9223372036854775808, one past the signed maximum, gets the range message, while
  // 99999999999999999999, beyond the unsigned 64-bit range, is reported as having a fraction.
  for (const auto& c : cases) {
    EXPECT_EQ(readError(c.document), c.message) << c.document;
  }
}

TEST(JsonReadTest, SingleBlockAndDiagramReaders) {
  // The single-block reader requires a type and an object, as it does for a nested block, and the
  // single-diagram reader fills in defaults.
  EXPECT_EQ(KorviElement::fromJson(Json::parse(R"({"type": "loopWhile"})"))->type(), T::loopWhile);
  EXPECT_THROW(KorviElement::fromJson(Json::parse(R"({"text": "x"})")), FormatError);
  EXPECT_THROW(KorviElement::fromJson(Json::parse("[]")), FormatError);
  EXPECT_EQ(DiagramModel::fromJson(Json::parse(R"({"width": 250.5})"))->width(), 250.5);
  EXPECT_THROW(DiagramModel::fromJson(Json::parse("1")), FormatError);
}

// A block nested `levels` deep (1: a single block), built without recursion.
Json nestedBlocks(int levels) {
  // Each round wraps the current block as the only child of a new loopWhile, so the instruction
  // ends up at the bottom of `levels` blocks; the loop keeps this helper free of recursion even at
  // 100000 levels.
  Json block = Json::object({{"type", "instruction"}});
  for (int i = 1; i < levels; ++i) {
    Json outer = Json::object({{"type", "loopWhile"}});
    outer["children"] = Json::array();
    outer["children"].push_back(std::move(block));
    block = std::move(outer);
  }
  return block;
}

// Places `block` as the only child of the only diagram, at path canvas.diagrams[0].children[0].
Json documentOf(Json block) {
  Json diagram = Json::object();
  diagram["children"] = Json::array();
  diagram["children"].push_back(std::move(block));
  Json root;
  root["canvas"]["diagrams"] = Json::array();
  root["canvas"]["diagrams"].push_back(std::move(diagram));
  return root;
}

TEST(JsonReadTest, NestingIsBoundedSoDeepFilesCannotExhaustTheStack) {
  const auto deepest = CanvasState::fromJson(documentOf(nestedBlocks(kMaxElementDepth)));
  int depth = 0;
  // Follows the first child down, counting one per nonempty list, so the count equals the blocks
  // on the chain.
  for (auto list = deepest->diagrams()->at(0)->children(); !list->empty();
       list = list->at(0)->children()) {
    ++depth;
  }
  EXPECT_EQ(depth, kMaxElementDepth);

  // One level past the limit and a far deeper document fail with the same message at the same
  // place, the children list of the block at the limit.
  for (int levels : {kMaxElementDepth + 1, 100000}) {
    SCOPED_TRACE(levels);
    const Json document = documentOf(nestedBlocks(levels));
    try {
      CanvasState::fromJson(document);
      ADD_FAILURE() << "read";
    } catch (const FormatError& error) {
      const std::string message = error.what();
      // The middle of the long path is elided with " ... ".
      EXPECT_EQ(message,
                "canvas.diagrams[0].children[0].children[0] ... "
                "children[0].children[0].children[0].children: blocks nest deeper than " +
                    std::to_string(kMaxElementDepth) + " levels");
    }
  }
}

// An instruction and an alternative at the top, a while loop in the alternative's true branch and
// a function call in the loop body. DiagramModel::create takes position, zIndex and width in that
// order, as the write tests read them back.
DiagramPtr sampleDiagram() {
  const auto inner = KorviElement::create(
      "i < 3", T::loopWhile,
      {.id = "l1",
       .children = makeElementList({KorviElement::create("", T::functionCall, {.id = "f1"})})});
  const auto alt = KorviElement::create(
      "Bedingung", T::alternative,
      {.id = "a1", .trueBranch = makeElementList({inner}), .customTrueWidth = 150.0});
  return DiagramModel::create(
      {40, 40.5}, 1, 400,
      {.id = "d1",
       .title = "Größe",
       .children = makeElementList(
           {KorviElement::create("Anweisung", T::instruction, {.id = "e1"}), alt})});
}

TEST(JsonWriteTest, KeysInOrderAndListsOnlyWhenFilled) {
  // Coordinates and width are written as floating numbers even when whole, and zIndex is written
  // as an integer.
  const Json diagram = sampleDiagram()->toJson();
  std::vector<std::string> keys;
  for (const auto& [key, value] : diagram.items()) keys.push_back(key);
  EXPECT_EQ(keys,
            (std::vector<std::string>{"id", "title", "position", "width", "zIndex", "children"}));
  EXPECT_TRUE(diagram["position"]["x"].is_number_float());
  EXPECT_TRUE(diagram["width"].is_number_float());
  EXPECT_TRUE(diagram["zIndex"].is_number_integer());
  // A block writes id, type and text, then only its nonempty lists, then customTrueWidth only when
  // it is set.
  EXPECT_EQ(diagram["children"][0].dump(),
            R"({"id":"e1","type":"instruction","text":"Anweisung"})");
  EXPECT_EQ(diagram["children"][1].dump(),
            R"({"id":"a1","type":"alternative","text":"Bedingung","trueBranch":[{"id":"l1",)"
            R"("type":"loopWhile","text":"i < 3","children":[{"id":"f1","type":"functionCall",)"
            R"("text":""}]}],"customTrueWidth":150.0})");
  // Unlike a block, a diagram writes its children key even when it is empty.
  EXPECT_EQ(DiagramModel::create({0, 0}, 0, 400)->toJson()["children"].dump(), "[]");
}

TEST(JsonWriteTest, RoundTripKeepsTheDocument) {
  // An instruction keeps the lists its kind does not use.
  const auto unusual = KorviElement::create(
      "x", T::instruction,
      {.children = makeElementList({KorviElement::create("inner", T::functionCall)}),
       .falseBranch = makeElementList({KorviElement::create("f", T::loopDoWhile)})});
  // The second diagram adds a negative zIndex, an explicit empty title and no id given, so a
  // generated id must round-trip as well.
  const auto original = CanvasState::create(makeDiagramList(
      {sampleDiagram(),
       DiagramModel::create({12000, 0}, -4, 2000,
                            {.title = "", .children = makeElementList({unusual})})}));
  // Reading back the indented text, not the Json value, puts the parser in the loop too.
  const auto read = CanvasState::fromJson(Json::parse(original->toJson().dump(2)));
  EXPECT_EQ(read->toJson(), original->toJson());
  EXPECT_EQ(read->diagrams()->at(0)->children()->at(1)->trueBranch()->at(0)->id(), "l1");
  const auto& readUnusual = read->diagrams()->at(1)->children()->at(0);
  EXPECT_EQ(readUnusual->children()->at(0)->text(), "inner");
  EXPECT_EQ(readUnusual->falseBranch()->at(0)->type(), T::loopDoWhile);
}

TEST(JsonWriteTest, SaveFileTextLayout) {
  // Mixes characters JSON must escape (tab, newline, quote, backslash, a control byte) with a
  // slash and non-ASCII letters.
  const auto instructionBlock =
      KorviElement::create("a\tb\n\"c\" \\ /\x01 Größe", T::instruction, {.id = "e1"});
  const auto state = CanvasState::create(makeDiagramList(
      {DiagramModel::create({40, 40}, 1, 320,
                            {.id = "d1", .children = makeElementList({instructionBlock})}),
       DiagramModel::create({0.25, 1e3}, 2, 400, {.id = "d2", .title = "Neben"})}));
  const std::string expected =
      "{\n"
      "  \"canvas\": {\n"
      "    \"diagrams\": [\n"
      "      {\n"
      "        \"id\": \"d1\",\n"
      "        \"title\": \"Struktogramm\",\n"
      "        \"position\": {\n"
      "          \"x\": 40.0,\n"
      "          \"y\": 40.0\n"
      "        },\n"
      "        \"width\": 320.0,\n"
      "        \"zIndex\": 1,\n"
      "        \"children\": [\n"
      "          {\n"
      "            \"id\": \"e1\",\n"
      "            \"type\": \"instruction\",\n"
      "            \"text\": \"a\\tb\\n\\\"c\\\" \\\\ /\\u0001 Größe\"\n"
      "          }\n"
      "        ]\n"
      "      },\n"
      "      {\n"
      "        \"id\": \"d2\",\n"
      "        \"title\": \"Neben\",\n"
      "        \"position\": {\n"
      "          \"x\": 0.25,\n"
      "          \"y\": 1000.0\n"
      "        },\n"
      "        \"width\": 400.0,\n"
      "        \"zIndex\": 2,\n"
      "        \"children\": []\n"
      "      }\n"
      "    ]\n"
      "  }\n"
      "}";
  EXPECT_EQ(state->toJson().dump(2), expected);
}

}  // namespace
}  // namespace korvi
