// Text labels and the fonts behind them.
#pragma once

#include "platform/ui/Font.h"
#include "platform/ui/TextLabel.h"
