#pragma once

// BuildPhase: the one place where the views of a scene are built again and laid
// out. State listeners only mark (LayoutItem::markNeedsBuild, markNeedsLayout);
// the phase then runs the marked builds, parents before children, and then the
// passes of the marked roots, until nothing is left. It runs once per change:
// at the start of a paint of the scene's view (the view calls flush()), on one
// posted call when nothing paints, or on an explicit flush (capture, tests).
// No view is built or deleted inside the call that changed the state, so a
// handler may use its own view after it has called a command.

#include <QEvent>
#include <QObject>

#include <cstddef>
#include <unordered_set>
#include <vector>

class QGraphicsScene;

namespace korvi {

class LayoutItem;

class BuildPhase : public QObject {
  Q_OBJECT

 public:
  // The scene's phase, made on first use; it goes with the scene.
  static BuildPhase& of(QGraphicsScene& scene);
  // The scene's phase if it has one.
  static BuildPhase* find(const QGraphicsScene* scene);
  // Runs the scene's pending builds and passes now (nothing for nullptr).
  static void flush(QGraphicsScene* scene);

  void flush();
  bool isIdle() const { return builds_.empty() && roots_.empty(); }

  // Called by LayoutItem only.
  void scheduleBuild(LayoutItem* item);
  void scheduleLayout(LayoutItem* root);
  void forget(LayoutItem* item);

 protected:
  bool event(QEvent* event) override;

 private:
  friend struct BuildPhaseTestAccess;

  explicit BuildPhase(QGraphicsScene* scene);
  static QEvent::Type flushEvent();
  void post();
  void runBuilds();
  void runLayouts();

  // A queue's pointer is used only while it is in its set: an item that goes
  // leaves both, so a stale entry is skipped.
  std::vector<LayoutItem*> builds_;
  std::unordered_set<LayoutItem*> buildSet_;
  std::vector<LayoutItem*> roots_;
  std::unordered_set<LayoutItem*> rootSet_;
  // Root passes that laid anything out, for the checks that an input lays nothing out.
  std::size_t rootPasses_ = 0;
  bool posted_ = false;
  bool flushing_ = false;
};

}  // namespace korvi
