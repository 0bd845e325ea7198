// Forwarding header: the option reader is the companions' own now.
#pragma once
#include "companion/options.h"
