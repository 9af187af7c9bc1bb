/*
 * Shows or hides the centre mark: off at the start, then decided anew in each late update, where
 * an unset scope counts as not scoped.
 */
#include "player/CentreMark.h"

#include "player/HuntView.h"

void CentreMark::onStart() {
  if (mark) mark->setActive(false);
}

void CentreMark::onLateUpdate() {
  const bool scoped = scope && scope->scoped();
  if (mark) mark->setActive(!scoped && huntViewShows(engine(), view.get(), hideWhile));
}

std::string CentreMark::validate(const CentreMark& m) {
  if (!m.mark) return "mark is not set: there is no mark to show";
  if (!m.view) return "view is not set: the mark cannot tell when the hunter's view is on screen";
  return {};
}
