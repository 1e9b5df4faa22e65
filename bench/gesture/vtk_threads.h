#pragma once
// The number of threads of VTK's parallel filters (0: VTK's own choice).
void UseVtkThreads(int count);
