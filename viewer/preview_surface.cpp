// The surface's signal lives here, in the library of the seam.
#include "viewer/preview_surface.h"
