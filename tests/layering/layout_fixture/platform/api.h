// An interface header that reaches into what implements it.
#pragma once

#include "platform/core/impl.h"
