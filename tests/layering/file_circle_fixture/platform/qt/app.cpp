// Outside the circle: includes both, included by neither.
#include "platform/qt/presenter.h"
#include "platform/qt/window.h"
