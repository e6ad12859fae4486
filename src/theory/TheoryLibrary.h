#pragma once

// Everything of the music theory library in one include.
#include "theory/TheoryTables.h"
#include "theory/TheoryText.h"
#include "theory/TheoryNote.h"
#include "theory/TheoryInterval.h"
#include "theory/TheoryPitchClassSet.h"
#include "theory/TheoryChordTypes.h"
#include "theory/TheoryScaleTypes.h"
#include "theory/TheoryChordSymbol.h"
#include "theory/TheoryChordDetection.h"
#include "theory/TheoryVoicings.h"
