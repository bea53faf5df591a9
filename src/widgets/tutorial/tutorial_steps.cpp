/*
 * Builds the tour's ten steps once and hands the same list to every caller. makeSteps adds each
 * step in tour order, so the order of the emplace_back calls is the order the cards appear in.
 * Some steps name a view to point at through a TutorialKeys accessor, and some carry a picture
 * factory made by framed. tutorialSteps keeps the finished vector in a function-local static, so
 * it is built on the first call and lives for the rest of the run.
 */
#include "widgets/tutorial/tutorial_steps.h"

#include "widgets/tutorial/tutorial_illustrations.h"
#include "widgets/tutorial/tutorial_keys.h"

namespace korvi {
namespace {

// Returns a factory rather than a widget. Each call of the returned function makes a new Content
// inside a new IllustrationFrame, so every card that shows the picture gets its own view, which
// the caller then owns.
template <class Content>
TutorialStep::Illustration framed() {
  return [] { return static_cast<QWidget*>(new IllustrationFrame(new Content)); };
}

std::vector<TutorialStep> makeSteps() {
  // The vector's length is the tour's length, so adding or removing a step here changes the count
  // shown on each card.
  std::vector<TutorialStep> steps;
  // The first and last steps pass neither a target nor a picture, so the whole editor is veiled
  // and the card is centred.
  steps.emplace_back(
      QStringLiteral("Willkommen beim Korvi-Designer!"),
      QStringLiteral("Mit dem Korvi-Designer erstellst du Struktogramme "
                     "(Nassi-Shneiderman-Diagramme) direkt am Computer. "
                     "Diese kurze Tour zeigt dir die wichtigsten Funktionen – mit "
                     "„Überspringen\" kannst du sie jederzeit beenden."));
  // A click on a tile adds nothing, so the tour teaches only the drag.
  steps.emplace_back(
      QStringLiteral("Die Bausteine"),
      QStringLiteral("Hier findest du die vier Bausteine: Anweisung, Schleife, Alternative und "
                     "Funktionsaufruf. Per Drag & Drop ziehst du einen Baustein an eine "
                     "beliebige Stelle – die blau blinkende Linie zeigt dabei die "
                     "Einfügeposition."),
      &TutorialKeys::sidebar(), framed<TutorialDragIllustration>());
  // A null target with a picture: the editor stays fully veiled, the card is centred, and the
  // picture carries the explanation.
  steps.emplace_back(
      QStringLiteral("Texte bearbeiten"),
      QStringLiteral("Klicke einfach auf ein Element oder den Titel, um den Text zu bearbeiten. "
                     "Mit Enter bestätigst du, mit Esc brichst du ab. Einen Zeilenumbruch fügst "
                     "du mit Strg+Enter oder Alt+Enter ein."),
      nullptr, framed<TutorialEditIllustration>());
  steps.emplace_back(
      QStringLiteral("Alternative: True und False"),
      QStringLiteral("Die Alternative verzweigt in einen True- und einen False-Zweig. Ziehe "
                     "Bausteine einfach in den gewünschten Zweig – er wird beim Ziehen blau "
                     "hervorgehoben. Mit dem runden Griffpunkt verschiebst du die Trennlinie "
                     "zwischen den Zweigen."),
      nullptr, framed<TutorialAlternativeIllustration>());
  steps.emplace_back(
      QStringLiteral("Das Kontextmenü"),
      QStringLiteral("Halte ein Element gedrückt, um sein Kontextmenü zu öffnen: Kopieren, "
                     "Ausschneiden oder Löschen. Kopierte Elemente fügst du mit Strg+V (oder dem "
                     "Einfügen-Symbol in der Toolbar) an einer beliebigen Stelle wieder ein."),
      nullptr, framed<TutorialContextMenuIllustration>());
  steps.emplace_back(
      QStringLiteral("Verschieben, Breite und Zoom"),
      QStringLiteral("Verschiebe ein Struktogramm, indem du es an seiner Titelleiste ziehst. Der "
                     "Griff rechts daneben ändert die Breite. Zoomen kannst du mit dem Mausrad – "
                     "ein Klick auf die Prozentanzeige setzt den Zoom zurück."),
      &TutorialKeys::zoom(), framed<TutorialResizeIllustration>());
  // A target without a picture: the view is lit and the card shows only text.
  steps.emplace_back(
      QStringLiteral("Neues Struktogramm"),
      QStringLiteral("Halte eine freie Stelle der Zeichenfläche gedrückt, um das Canvas-Menü zu "
                     "öffnen. Dort legst du neue Struktogramme an, fügst kopierte ein oder leerst "
                     "die ganze Fläche."),
      &TutorialKeys::canvas());
  steps.emplace_back(
      QStringLiteral("Rückgängig & Wiederholen"),
      QStringLiteral("Mit den Pfeilen machst du jede Änderung rückgängig oder stellst sie wieder "
                     "her. Kopieren und Einfügen geht auch per Tastatur: Strg+C und Strg+V."),
      &TutorialKeys::undoRedo());
  // The editor saves nothing by itself, so the tour promises no automatic saving.
  steps.emplace_back(
      QStringLiteral("Speichern & Exportieren"),
      QStringLiteral("Speichere deine Arbeit als JSON-Datei und öffne sie später wieder. "
                     "Exportiere Struktogramme als PNG oder PDF oder kopiere sie direkt in die "
                     "Zwischenablage."),
      &TutorialKeys::fileActions());
  steps.emplace_back(
      QStringLiteral("Fertig!"),
      QStringLiteral("Viel Spaß beim Erstellen deiner Struktogramme! Du kannst diese Tour "
                     "jederzeit über den Tutorial-Knopf in der Seitenleiste erneut starten."));
  return steps;
}

}  // namespace

// A function-local static is initialised once, even with concurrent first callers, and every call
// returns a reference to that same vector.
const std::vector<TutorialStep>& tutorialSteps() {
  static const std::vector<TutorialStep> steps = makeSteps();
  return steps;
}

}  // namespace korvi
