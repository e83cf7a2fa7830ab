#pragma once
#include "engine/Object.h"

// One row of the round score board's list; its content comes with the board.
class RoundItemHUD : public Behaviour {};
