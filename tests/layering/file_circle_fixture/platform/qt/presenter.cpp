// The other half: the presenter reaches back for the window.
#include "platform/qt/presenter.h"

#include "platform/qt/window.h"
