// The one context every subsystem works on: shared game state, forms and platform services.
#pragma once
