// Realistic test data in the shape the game writes: setup files below
// Documents/Assetto Corsa Competizione/Setups/<car>/<track>/ and MoTeC log pairs
// in the sibling MoTeC folder. Plain C++ so that the client tests, the benchmarks,
// the demo and the reference service's demo seed can all use it.
#pragma once

#include "motec_pair.h"

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace gendata {

const std::vector<std::string> &carIds();
const std::vector<std::string> &trackNames();

struct SetupFile {
    std::string car;     // "carName" of the content
    std::string folder;  // car folder name (usually the car id, sometimes a user's name)
    std::string track;   // track folder name
    std::string name;    // file name
    std::string content; // file text
};

struct Options {
    std::filesystem::path home; // the fake home: Documents/ is created inside
    int setups = 200;           // number of setup files (ignored in grid mode)
    int motecPairs = 20;        // number of .ld/.ldx pairs
    std::uint32_t seed = 1;
    bool oddEntries = true; // add the odd entries real folders hold
    int gridCars = 0;       // grid mode: cars x tracks x files, plain names
    int gridTracks = 0;
    int gridFiles = 0;
    int motecBytes = 4096; // size of each .ld file (at least its header's)
    // A demo user's name: copies of setups that other demo users share with everyone are
    // installed in the Setups folder, and the first MoTeC logs were driven with them.
    std::string demoUser;
    int demoInstalls = 3;
};

struct Summary {
    std::filesystem::path gameFolder;
    std::filesystem::path setupsFolder;
    std::filesystem::path motecFolder;
    std::vector<SetupFile> files; // every setup file written, odd ones included
    std::vector<std::string> motecLogs;
};

// One setup file's text in the game's layout: tab indentation, "{" on its own line
// after a member that holds an object, number lists on one line, no final newline.
std::string setupJson(std::mt19937 &rng, const std::string &carName, int pitEntries = 1,
                      bool crlf = false);

// A list of setups (no files written), for service seeds and in-memory benchmarks.
std::vector<SetupFile> makeSetups(int count, std::uint32_t seed);

// A MoTeC log name as the game writes it.
std::string motecName(std::mt19937 &rng, const std::string &track, const std::string &car,
                      int session);

Summary generate(const Options &options);

// The reference service's demo seed: its users (password "demo"), and the setups they
// publish, six each, under the policies "nobody", "friends" and "everyone" in turn.
struct DemoSetup {
    std::string owner;
    std::string policy;
    SetupFile file;
};
const std::vector<std::string> &demoUsers();
std::vector<DemoSetup> demoSetups();

} // namespace gendata
