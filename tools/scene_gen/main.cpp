// Writes the demo's scene file. Usage:
//   veltrane_scene_gen OUTPUT.glb     the scene, byte for byte the same every run
//   veltrane_scene_gen --report       the camera's framing at moments of the show
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <system_error>

#include "report.hpp"
#include "scene.hpp"

namespace {

// Writes through a temporary file, so that a failed run never leaves a
// truncated scene where the demo looks for it.
void write_file(const std::filesystem::path& path, const std::vector<unsigned char>& bytes) {
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
  std::filesystem::path partial = path;
  partial += ".partial";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) throw std::runtime_error("could not write " + partial.string());
  }
  std::filesystem::rename(partial, path);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: " << argv[0] << " OUTPUT.glb | --report\n";
    return 2;
  }
  try {
    if (std::string(argv[1]) == "--report") {
      veltrane::scene_gen::print_framing_report(std::cout);
      return 0;
    }
    write_file(argv[1], veltrane::scene_gen::build_show_glb());
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "Error: failed to generate the scene: " << e.what() << "\n";
    return 1;
  }
}
