#pragma once

// Everything for writing and reading keyed archives.
#include "LMArchiveClassRegistry.h"
#include "LMCoding.h"
#include "LMKeyedArchiveFormat.h"
#include "LMKeyedArchiver.h"
#include "LMKeyedUnarchiver.h"
