// Compiled as C++17: VTK 9.1's thread header does not compile as C++20.
#include "bench/gesture/vtk_threads.h"

#include <vtkSMPTools.h>

void UseVtkThreads(int count) { vtkSMPTools::Initialize(count); }
