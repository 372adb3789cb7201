// CPU painter for mesh pictures: an orthographic view of one mesh into an RGBA8 buffer.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/graphics.h"
#include "platform/log.h"

namespace ff {
namespace {

Vector3 Normalized(Vector3 v) {
  float m = v.Magnitude();
  return m > 1e-12f ? v / m : Vector3{0, 0, 0};
}

struct Sample {
  float r = 0, g = 0, b = 0, a = 0;  // premultiplied
};

struct Projected {
  float x, y, z;  // sample pixels, depth along +z
  Color c;        // shaded, straight alpha
};

}  // namespace

bool PaintMeshPicture(const Mesh& mesh, const MeshPictureView& view, int w, int h, uint8_t* rgba) {
  if (w <= 0 || h <= 0 || w > 4096 || h > 4096 || !rgba) {
    Log::Error("mesh picture: bad size " + std::to_string(w) + "x" + std::to_string(h) + ", nothing painted");
    return false;
  }
  if (!mesh.Valid()) {
    Log::Error("mesh picture: the mesh is not valid (an index out of range or attribute arrays of the wrong size), "
               "nothing painted");
    return false;
  }
  const int ss = std::clamp(view.supersample, 1, 8);
  const int sw = w * ss, sh = h * ss;
  const float ppu = view.pixelsPerUnit * static_cast<float>(ss);
  const size_t n = mesh.vertices.size();

  // Every vertex projected and shaded once. An orthographic viewer looks along +z: toward the
  // camera is -z for every point.
  const Vector3 toCam{0, 0, -1};
  const bool lit = view.shader == Material::Shader::Lit && !mesh.normals.empty();
  std::vector<Projected> pv(n);
  for (size_t i = 0; i < n; ++i) {
    Vector3 p = view.rotation * mesh.vertices[i];
    Color c = mesh.colors.empty() ? Color::White() : mesh.colors[i];
    if (lit) {
      Vector3 nv = Normalized(view.rotation * mesh.normals[i]);
      c = ShadeLit(c, nv, toCam, mesh.emission.empty() ? 0.f : mesh.emission[i]);
    }
    c = {std::clamp(c.r, 0.f, 1.f), std::clamp(c.g, 0.f, 1.f), std::clamp(c.b, 0.f, 1.f), std::clamp(c.a, 0.f, 1.f)};
    pv[i] = {view.centre.x * static_cast<float>(ss) + p.x * ppu, view.centre.y * static_cast<float>(ss) - p.y * ppu,
             p.z, c};
  }

  std::vector<Sample> colour(static_cast<size_t>(sw) * static_cast<size_t>(sh));
  std::vector<float> depth(colour.size(), std::numeric_limits<float>::infinity());
  const auto& tri = mesh.triangles;
  for (size_t k = 0; k + 2 < tri.size(); k += 3) {
    const Projected& a = pv[tri[k]];
    const Projected& b = pv[tri[k + 1]];
    const Projected& c = pv[tri[k + 2]];
    // Clockwise on a y-down picture is a front face, as on the screen.
    const float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    if (area == 0 || (!mesh.doubleSided && area < 0)) continue;
    const int x0 = std::max(0, static_cast<int>(std::floor(std::min({a.x, b.x, c.x}))));
    const int x1 = std::min(sw - 1, static_cast<int>(std::ceil(std::max({a.x, b.x, c.x}))));
    const int y0 = std::max(0, static_cast<int>(std::floor(std::min({a.y, b.y, c.y}))));
    const int y1 = std::min(sh - 1, static_cast<int>(std::ceil(std::max({a.y, b.y, c.y}))));
    if (x0 > x1 || y0 > y1) continue;
    const float inv = 1.f / area;
    const bool opaque = a.c.a >= 1 && b.c.a >= 1 && c.c.a >= 1;
    for (int y = y0; y <= y1; ++y) {
      const float py = static_cast<float>(y) + 0.5f;
      for (int x = x0; x <= x1; ++x) {
        const float px = static_cast<float>(x) + 0.5f;
        // Barycentric weights of a, b, c (signed areas of the opposite sub-triangles).
        float wa = ((b.x - px) * (c.y - py) - (b.y - py) * (c.x - px)) * inv;
        float wb = ((c.x - px) * (a.y - py) - (c.y - py) * (a.x - px)) * inv;
        float wc = 1.f - wa - wb;
        if (wa < 0 || wb < 0 || wc < 0) continue;
        const size_t at = static_cast<size_t>(y) * static_cast<size_t>(sw) + static_cast<size_t>(x);
        const float z = wa * a.z + wb * b.z + wc * c.z;
        if (z >= depth[at]) continue;
        const float al = wa * a.c.a + wb * b.c.a + wc * c.c.a;
        Sample src{(wa * a.c.r + wb * b.c.r + wc * c.c.r) * al, (wa * a.c.g + wb * b.c.g + wc * c.c.g) * al,
                   (wa * a.c.b + wb * b.c.b + wc * c.c.b) * al, al};
        Sample& dst = colour[at];
        if (opaque) {
          dst = src;
          depth[at] = z;
        } else {  // translucent parts blend over what is behind them and hide nothing
          const float keep = 1.f - src.a;
          dst = {src.r + dst.r * keep, src.g + dst.g * keep, src.b + dst.b * keep, src.a + dst.a * keep};
        }
      }
    }
  }

  // Each picture pixel: the mean of its samples, composited over the buffer.
  const float norm = 1.f / static_cast<float>(ss * ss);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      Sample m;
      for (int j = 0; j < ss; ++j) {
        const Sample* row = &colour[static_cast<size_t>(y * ss + j) * static_cast<size_t>(sw) + static_cast<size_t>(x * ss)];
        for (int i = 0; i < ss; ++i) {
          m.r += row[i].r;
          m.g += row[i].g;
          m.b += row[i].b;
          m.a += row[i].a;
        }
      }
      m = {m.r * norm, m.g * norm, m.b * norm, m.a * norm};
      if (m.a <= 0) continue;
      uint8_t* d = rgba + (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
      const float da = d[3] / 255.f;
      const float keep = da * (1.f - m.a);
      const float oa = m.a + keep;
      auto out = [&](float s, uint8_t dc) {
        float v = (s + dc / 255.f * keep) / oa;
        return static_cast<uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f));
      };
      d[0] = out(m.r, d[0]);
      d[1] = out(m.g, d[1]);
      d[2] = out(m.b, d[2]);
      d[3] = static_cast<uint8_t>(std::lround(std::clamp(oa, 0.f, 1.f) * 255.f));
    }
  }
  return true;
}

}  // namespace ff
