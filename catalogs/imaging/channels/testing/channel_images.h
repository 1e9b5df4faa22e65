#pragma once
// Images of the kernel's image datatype for the channel and pixel blocks'
// tests and benchmarks: those of every image catalog's tests.
#include "sdk/testing/image_mats.h"
