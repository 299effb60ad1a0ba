// The one context: see Client.h.
#include "core/Client.h"
