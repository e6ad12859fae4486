#pragma once

// fst declares everything in one header; the speaker arrangement fix lives in aeffect.h.
#include "aeffect.h"
