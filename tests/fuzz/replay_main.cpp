/*
** replay_main.cpp -- runs a fuzz target once on every file of its corpus,
** without libFuzzer, so that the plain and the sanitizer builds check every
** committed input (the seeds and the inputs of past findings) with any
** compiler.
**
**   <target>_replay FILE-OR-FOLDER...   each folder's files in name order
**
** Exit status 0 when every input ran; a finding aborts the program, as it
** would stop the fuzzer.
*/
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {

/* The files named: a file itself, a folder's regular files sorted by name. */
std::vector<std::filesystem::path> inputs_named(int argc, char **argv) {
  std::vector<std::filesystem::path> files;
  for (int a = 1; a < argc; ++a) {
    const std::filesystem::path named(argv[a]);
    if (!std::filesystem::is_directory(named)) {
      files.push_back(named);
      continue;
    }
    std::vector<std::filesystem::path> inside;
    for (const auto &entry : std::filesystem::directory_iterator(named))
      if (entry.is_regular_file()) inside.push_back(entry.path());
    std::sort(inside.begin(), inside.end());
    files.insert(files.end(), inside.begin(), inside.end());
  }
  return files;
}

} // namespace

int main(int argc, char **argv) {
  const std::vector<std::filesystem::path> files = inputs_named(argc, argv);
  if (files.empty()) {
    std::fprintf(stderr, "usage: %s FILE-OR-FOLDER... (no input found)\n", argv[0]);
    return 2;
  }
  for (const std::filesystem::path &file : files) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "cannot read %s\n", file.c_str());
      return 2;
    }
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::printf("%s (%zu bytes)\n", file.c_str(), bytes.size());
    std::fflush(stdout);
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
  }
  std::printf("%zu inputs ran\n", files.size());
  return 0;
}
