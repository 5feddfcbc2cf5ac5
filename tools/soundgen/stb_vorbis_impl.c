/* The stb_vorbis decoder, built once for the sound generator's checks. */
#include "stb_vorbis.h"
