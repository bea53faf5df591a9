// Render registry, height estimates and suggested file names.
#include "services/diagram_render_registry.h"
#include "services/layout_service.h"
#include "utils/filename_sanitizer.h"

#include <gtest/gtest.h>

namespace korvi {
namespace {

// The registry is one shared instance, so the test uses its own ids and unregisters them at the
// end. Registering an id twice gives the same key. Once the id is unregistered, get returns null
// and a new registration gives a different key.
TEST(DiagramRenderRegistryTest, RegisteringTwiceGivesTheSameKeyAndUnregisteringForgetsIt) {
  auto& registry = DiagramRenderRegistry::instance();
  const auto first = registry.registerDiagram("registry-test-a");
  EXPECT_EQ(registry.registerDiagram("registry-test-a"), first);
  EXPECT_EQ(registry.get("registry-test-a"), first);
  EXPECT_NE(registry.registerDiagram("registry-test-b"), first);

  registry.unregisterDiagram("registry-test-a");
  EXPECT_EQ(registry.get("registry-test-a"), nullptr);
  EXPECT_NE(registry.registerDiagram("registry-test-a"), first);

  registry.unregisterDiagram("registry-test-a");
  registry.unregisterDiagram("registry-test-b");
  registry.unregisterDiagram("never-registered");  // ignored
  EXPECT_EQ(registry.get("never-registered"), nullptr);
}

ElementList list(std::vector<ElementPtr> elements) { return makeElementList(std::move(elements)); }
ElementPtr block(KorviElementType type, KorviElement::Options options = {}) {
  return KorviElement::create("x", type, std::move(options));
}

// The expected heights show how the estimate grows. An empty diagram and one with a single
// instruction both give 61. A while loop with an empty body gives 91. A second block in an
// alternative's true branch raises it from 103 to 133, 30 more.
TEST(LayoutServiceTest, EstimatesFollowTheBlockTree) {
  const auto instruction = [] { return block(KorviElementType::instruction); };
  struct Case {
    const char* name;
    ElementList children;
    double height;
  };
  const Case cases[] = {
      {"empty diagram", list({}), 61},
      {"one instruction", list({instruction()}), 61},
      {"loop with empty body", list({block(KorviElementType::loopWhile)}), 91},
      {"alternative, one block true, none false",
       list({block(KorviElementType::alternative, {.trueBranch = list({instruction()})})}),
       103},
      // max(60, 30) + 42 + 31
      {"alternative, two blocks true, none false",
       list({block(KorviElementType::alternative,
                   {.trueBranch = list({instruction(), instruction()})})}),
       133},
      {"do-while around a function call and an instruction",
       list({block(KorviElementType::loopDoWhile,
                   {.children = list({block(KorviElementType::functionCall), instruction()})})}),
       121},
  };
  // Each case builds a diagram 400 wide at the origin. Its name goes into the failure message, so
  // a mismatch points at the case.
  for (const auto& c : cases) {
    const auto diagram = DiagramModel::create({0, 0}, 1, 400, {.children = c.children});
    EXPECT_DOUBLE_EQ(LayoutService::estimateHeight(*diagram), c.height) << c.name;
  }
}

// An input paired with the file name that sanitizeFileName must return for it.
struct NameCase {
  QString input;
  QString expected;
};

TEST(FileNameTest, SanitizeFileNameCases) {
  // x61 is one character over the 60 limit, so the result keeps its first 60.
  const QString x61(61, QLatin1Char('x'));
  // a58 + ". b" has 61 characters. Cutting it to 60 leaves a58 + ". ", and trimming the trailing
  // space and dot then gives a58, so the trim comes after the cut.
  const QString a58(58, QLatin1Char('a'));
  const NameCase cases[] = {
      {"ab/cd:ef", "ab_cd_ef"},
      {"a\\b*c?d\"e<f>g|h", "a_b_c_d_e_f_g_h"},
      {QStringLiteral("tab\there\x01"), "tab_here_"},
      {" . . ", "struktogramm"},
      {"", "struktogramm"},
      {"  Titel  ", "Titel"},
      {"Ende...", "Ende"},
      {"con", "_con"},
      {"Com1", "_Com1"},
      {"lpt9", "_lpt9"},
      {"COM0", "COM0"},
      {"con.txt", "con.txt"},
      {"console", "console"},
      {"aux. ", "_aux"},  // the trailing dot and space go before the comparison
      {" nul ", "_nul"},
      {x61, x61.left(60)},
      {a58 + ". b", a58},
      {QString::fromUtf8("Größe ä"), QString::fromUtf8("Größe ä")},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sanitizeFileName(c.input), c.expected) << c.input.toStdString();
  }
}

// Every Windows device name, in any case, gets an underscore in front; with an
// extension, a further digit or a word around it the name stays as it is.
TEST(FileNameTest, DeviceNamesInEveryCase) {
  // The four three-letter names plus COM1 to COM9 and LPT1 to LPT9 make 22, which the assertion
  // checks before the loops rely on the list.
  QStringList devices = {"CON", "PRN", "AUX", "NUL"};
  for (int n = 1; n <= 9; ++n) devices << QStringLiteral("COM%1").arg(n) << QStringLiteral("LPT%1").arg(n);
  ASSERT_EQ(devices.size(), 22);
  // mixed capitalises only the first letter, e.g. "COM1" becomes "Com1", a third spelling besides
  // all upper and all lower case.
  const auto mixed = [](const QString& name) {
    QString result = name.toLower();
    result[0] = result[0].toUpper();
    return result;
  };
  for (const QString& device : devices) {
    for (const QString& spelt : {device, device.toLower(), mixed(device)}) {
      EXPECT_EQ(sanitizeFileName(spelt).toStdString(), "_" + spelt.toStdString());
      for (const QString& other : {spelt + ".png", spelt + "0", spelt + "x", "x" + spelt, spelt + " a"})
        EXPECT_EQ(sanitizeFileName(other).toStdString(), other.toStdString());
    }
  }
  // Bare prefixes, numbers outside 1 to 9 such as COM10 and LPT0, and near misses such as CONN and
  // PR stay unchanged.
  for (const char* name : {"COM", "LPT", "COM10", "LPT0", "CONN", "PR"})
    EXPECT_EQ(sanitizeFileName(name).toStdString(), name);
  // Joined names are marked title by title.
  EXPECT_EQ(joinDiagramTitlesForFilename({"aux"}), "_aux");
  // Each title is marked before the join adds "_", so "Prn" and "Nul" give "_Prn" + "_" + "_Nul".
  EXPECT_EQ(joinDiagramTitlesForFilename({"Prn", "Nul"}), "_Prn__Nul");
}

TEST(FileNameTest, SanitizeCountsUtf16CodeUnits) {
  // U+1F600 is two code units: 30 of them fill the 60 exactly.
  const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
  const QString thirty = emoji.repeated(30);
  EXPECT_EQ(sanitizeFileName(thirty), thirty);
  // One more 'z' makes 61 code units. The result has 60, so only the z is cut and all thirty emoji
  // stay whole.
  EXPECT_EQ(sanitizeFileName(thirty + QLatin1Char('z')).size(), 60);
}

TEST(FileNameTest, JoinDiagramTitlesCases) {
  const QString t20(20, QLatin1Char('t'));
  const QString f60(60, QLatin1Char('f'));
  struct JoinCase {
    const char* name;
    QStringList titles;
    QString expected;
  };
  // Five titles of 20 give t20 + "_" + t20 + "_+3weitere": two titles fit and the other three are
  // counted. A 60-character first title with one more is cut to 50, so with "_+1weitere" the name
  // has 60 characters.
  const JoinCase cases[] = {
      {"empty list", {}, "struktogramm"},
      {"two short titles", {"Haupt", "Neben"}, "Haupt_Neben"},
      {"titles are sanitised", {"a/b", "con"}, "a_b__con"},
      {"five titles of 20", {t20, t20, t20, t20, t20}, t20 + "_" + t20 + "_+3weitere"},
      {"first of 60 and one more", {f60, "b"}, f60.left(50) + "_+1weitere"},
      {"one long title", {f60 + "g"}, f60},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(joinDiagramTitlesForFilename(c.titles), c.expected) << c.name;
  }
  // 20 + 1 + 20 + 1 + 9 characters for "+3weitere" make 51, the length checked here.
  EXPECT_EQ(joinDiagramTitlesForFilename({t20, t20, t20, t20, t20}).size(), 51);
}

}  // namespace
}  // namespace korvi
