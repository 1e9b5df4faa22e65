#include <iostream>
#include <string>
#include <vector>

#include "common/system/host_signals.h"
#include "tools/query/query_app.h"

int main(int argc, char** argv)
{
    // A write past the file-size limit (a description cache) or to a reader
    // that has gone fails for its writer, which tells it.
    tqc::IgnoreSignalsOfRefusedWrites();
    return Qev::query::QueryMain(std::vector<std::string>(argv, argv + argc), std::cout, std::cerr);
}
