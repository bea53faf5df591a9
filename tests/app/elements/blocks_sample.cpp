// Writes a picture of one list of every kind of block, for looking at the
// drawing by eye: blocks_sample <output.png> [pixel ratio].

#include "fixture.h"
#include "render.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char** argv) {
  using namespace korvi;
  using namespace korvi::testing;
  using Type = KorviElementType;
  // Must be set before QApplication is constructed, since Qt chooses the platform plugin then;
  // offscreen lets the sample run without a display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // A missing output path and a failed font load both print the usage line and exit with 1.
  if (argc < 2 || !loadBundledFonts(QStringLiteral(KORVI_TEST_ASSETS_DIR))) {
    std::fprintf(stderr, "usage: blocks_sample <output.png> [ratio]\n");
    return 1;
  }
  // Defaults to 2.0; std::atof gives 0 for a ratio that is not a number.
  const double ratio = argc > 2 ? std::atof(argv[2]) : 2.0;

  ProviderScope scope{fakePlatform(ratio)};
  Frames frames{scope};
  frames.load({diagramOf(
      {block(Type::instruction, "Anweisung"),
       block(Type::functionCall, "Aufruf: funktion()"),
       block(Type::loopWhile, "Wiederhole solange i < 10",
             {block(Type::instruction, "i = i + 1"), block(Type::loopWhile, "Wiederhole solange ...")}),
       alternative("x > 0 und y ist eine lange Bedingung",
                   {alternative("y > 0", {block(Type::instruction, "beide positiv")}, {}),
                    block(Type::instruction, "weiter")},
                   {block(Type::functionCall, "Aufruf: melde()")}),
       block(Type::loopDoWhile, "Wiederhole bis fertig", {block(Type::instruction, "Schritt")}),
       block(Type::instruction, "Ende mit\nzwei Zeilen")},
      420)});
  const QImage image = renderItem(frames.list(0), ratio);
  // QImage::save picks the format from the file suffix; on success the image size in pixels is
  // printed so the chosen ratio can be checked.
  if (!image.save(QString::fromLocal8Bit(argv[1]))) return 1;
  std::printf("%dx%d\n", image.width(), image.height());
  return 0;
}
