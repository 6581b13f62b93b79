#pragma once
// A level that failed its check, drawn from above for the designer: the navigation mesh in grey, the start
// pose as a blue ring, each place checked as a dot (green when it stands on the mesh and its walk reaches
// its goal, red otherwise, with its object's name beside a red one), and each walk searched along its
// corners from where it starts to where it ends, green when it got there, red up to the cross where it
// stopped. Written as <scene>-level<N>.png in the folder given (made when missing).

#include <filesystem>
#include <string>

namespace salvo {

class NavMesh;
struct CheckedLevel;

// Writes the picture; the path written, or empty with the reason in `problem`. `mesh` may be null (a
// scene without one): the places are drawn on their own.
std::filesystem::path drawLevelPicture(const std::filesystem::path& folder, const std::string& scene,
                                       const CheckedLevel& level, NavMesh* mesh, std::string& problem);

}  // namespace salvo
