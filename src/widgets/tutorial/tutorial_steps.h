#pragma once

// The guided tour's ten steps: title, explanation, the view each one points
// at and the picture some of them show.

#include <QString>

#include <functional>
#include <utility>
#include <vector>

class QWidget;

namespace korvi {

class GlobalViewKey;

struct TutorialStep {
  // Builds the step's picture for its card; the caller owns the view.
  using Illustration = std::function<QWidget*()>;

  TutorialStep(QString title, QString body, GlobalViewKey* targetKey = nullptr,
               Illustration illustration = {})
      : title(std::move(title)),
        body(std::move(body)),
        targetKey(targetKey),
        illustration(std::move(illustration)) {}

  QString title;
  QString body;
  GlobalViewKey* targetKey;  // none: the whole editor is veiled, the card centred
  Illustration illustration;  // empty: no picture
};

// Made on first use and kept for the run; its length is the tour's length.
const std::vector<TutorialStep>& tutorialSteps();

}  // namespace korvi
