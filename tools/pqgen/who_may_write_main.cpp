// who_may_write PATH: tells whether anyone besides the one who runs it, and root, could put a file or a link
// of their own where PATH is about to be written, by the rule that pqgen holds its output folder to: each
// folder from the root that a name of PATH is looked up in, link by link, as follow_way() judges it. Prints
// the folder at fault and exits with 1, or exits with 0 where no one else could.
#include <iostream>

#include "tools/pqgen/who_may_write.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: who_may_write PATH\n";
        return 2;
    }
    const pqgen::Way way = pqgen::follow_way(argv[1]);
    if (!way.fault) return 0;
    const pqgen::Way::Fault& fault = *way.fault;
    std::cerr << argv[1] << ": besides you, " << fault.who << " may write to " << fault.folder.string();
    if (!fault.is_end) {
        std::cerr << ", which holds " << (fault.folder / fault.entry).string();
        if (!fault.theirs.empty()) std::cerr << " (the user " << fault.theirs << "'s)";
    }
    std::cerr
        << ", and could put a file or a link of their own in its place: give a path in a folder that only "
           "you may write to\n";
    return 1;
}
