// pqgen checks the tuning data and compiles it into sources and resources. docs/tuning.md has the format.
#include <iostream>

#include "tools/pqgen/emit.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: pqgen DATA_FOLDER OUTPUT_FOLDER\n";
        return 2;
    }
    try {
        pqgen::write_files(argv[2], pqgen::emit(pqgen::read_tuning(argv[1])));
        return 0;
    } catch (const pqgen::Error& error) {
        std::cerr << error.what() << '\n';
    } catch (const std::exception& error) {
        std::cerr << "pqgen: " << error.what() << '\n';
    }
    return 1;
}
