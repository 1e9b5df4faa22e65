// Compiled as C++17: VTK 9.1's thread header does not compile as C++20.
#include "bench/gesture/vtk_threads.h"

#include <vtkSMPTools.h>

// VTK sizes its thread pool once per process: one thread is its sequential
// backend instead, any other count its threads' backend sized again.
void UseVtkThreads(int count)
{
    if (count == 1) {
        vtkSMPTools::SetBackend("Sequential");
        return;
    }
    vtkSMPTools::SetBackend("STDThread");
    vtkSMPTools::Initialize(count);
}
