// tuneshelf-gendata: writes a fake home with the game's Documents folders.
#include "gendata.h"

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

namespace {

// Only prints; the caller picks the exit code: 0 for --help, 2 for a command line it refuses.
void usage()
{
    std::cout << "usage: tuneshelf-gendata --home DIR [--setups N] [--motec N] [--grid C,T,F]\n"
                 "                         [--seed S] [--no-odd] [--motec-bytes N]\n"
                 "                         [--demo-user NAME]\n"
                 "Writes DIR/Documents/Assetto Corsa Competizione/{Setups,MoTeC} with generated\n"
                 "setup files and MoTeC log pairs in the game's own shape. With --demo-user,\n"
                 "setups other users of the service's demo share are installed and the first\n"
                 "logs were driven with them.\n";
}

} // namespace

int main(int argc, char **argv)
{
    gendata::Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the value after the current option and moves i onto it, so the loop's own ++i then
        // steps past it. With "--setups 5" at i = 1 it returns "5" and leaves i at 2, and the loop
        // goes on at 3. An option that ends the line has no value, so the program exits here with
        // 2.
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) {
                usage();
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--home")
            o.home = next();
        else if (a == "--setups")
            o.setups = std::stoi(next());
        else if (a == "--motec")
            o.motecPairs = std::stoi(next());
        else if (a == "--seed")
            o.seed = static_cast<std::uint32_t>(std::stoul(next()));
        else if (a == "--no-odd")
            o.oddEntries = false;
        else if (a == "--demo-user")
            o.demoUser = next();
        else if (a == "--motec-bytes")
            o.motecBytes = std::stoi(next());
        else if (a == "--grid") {
            const std::string g = next();
            // All three counts are required: "4,3,2" fills cars, tracks and files in that order,
            // while "4,3" converts only two and is refused.
            if (std::sscanf(g.c_str(), "%d,%d,%d", &o.gridCars, &o.gridTracks, &o.gridFiles) != 3) {
                usage();
                return 2;
            }
        } else if (a == "--help" || a == "-h") {
            usage();
            return 0;
        } else {
            usage();
            return 2;
        }
    }
    // Checked after the loop because --home may stand anywhere among the options.
    if (o.home.empty()) {
        usage();
        return 2;
    }
    // A failure while generating ends with 1, so a calling script can tell it from a wrong command
    // line.
    try {
        const auto s = gendata::generate(o);
        std::cout << s.files.size() << " setup files in " << s.setupsFolder.string() << "\n"
                  << s.motecLogs.size() << " MoTeC logs in " << s.motecFolder.string() << "\n";
    } catch (const std::exception &e) {
        std::cerr << "tuneshelf-gendata: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
