// Writes the key paths of the graph of DATA_FOLDER, one a line, for scripts/take-key-paths.
#include <iostream>

#include "tests/key_paths.h"
#include "tools/pqgen/error.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: take_key_paths DATA_FOLDER\n";
        return 2;
    }
    try {
        for (const std::string& path : key_paths(pqgen::read_graph(argv[1]))) std::cout << path << '\n';
        return std::cout.flush() ? 0 : 1;
    } catch (const pqgen::Error& error) {
        std::cerr << error.what() << '\n';
    } catch (const std::exception& error) {
        std::cerr << "take_key_paths: " << error.what() << '\n';
    }
    return 1;
}
