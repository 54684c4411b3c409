// One half of a circle: the window includes its presenter.
#pragma once

#include "platform/qt/presenter.h"
