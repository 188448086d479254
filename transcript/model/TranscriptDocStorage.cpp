// The framework's file overrides, the save and append commands and the interchange formats.
#include "model/TranscriptDoc.h"
