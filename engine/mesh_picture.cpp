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
    Log::Error("mesh picture: bad size " + std::to_string(w) + "x" + std::to_string(h) + (rgba ? "" : " or no pixels") +
               ", nothing painted");
    return false;
  }
  if (!mesh.Valid()) {
    Log::Error("mesh picture: the mesh is not valid (an index out of range or attribute arrays of the wrong size), "
               "nothing painted");
    return false;
  }
  const int ss = std::clamp(view.supersample, 1, 8);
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

  // Samples only for the picture pixels the mesh can reach.
  float minX = std::numeric_limits<float>::infinity(), maxX = -minX, minY = minX, maxY = -minX;
  for (const Projected& p : pv) {
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
  }
  const float fss = static_cast<float>(ss);
  const int px0 = std::max(0, static_cast<int>(std::floor(std::max(minX / fss, -1.f))));
  const int px1 = std::min(w - 1, static_cast<int>(std::ceil(std::min(maxX / fss, static_cast<float>(w)))));
  const int py0 = std::max(0, static_cast<int>(std::floor(std::max(minY / fss, -1.f))));
  const int py1 = std::min(h - 1, static_cast<int>(std::ceil(std::min(maxY / fss, static_cast<float>(h)))));
  if (n == 0 || px0 > px1 || py0 > py1) return true;  // nothing in view
  const int sx0 = px0 * ss, sy0 = py0 * ss, sx1 = (px1 + 1) * ss - 1, sy1 = (py1 + 1) * ss - 1;
  const size_t sw = static_cast<size_t>(sx1 - sx0 + 1);
  std::vector<Sample> colour(sw * static_cast<size_t>(sy1 - sy0 + 1));
  std::vector<float> depth(colour.size(), std::numeric_limits<float>::infinity());
  const auto& tri = mesh.triangles;
  for (size_t k = 0; k + 2 < tri.size(); k += 3) {
    const Projected& a = pv[tri[k]];
    const Projected& b = pv[tri[k + 1]];
    const Projected& c = pv[tri[k + 2]];
    // Clockwise on a y-down picture is a front face, as on the screen.
    const float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    if (area == 0 || (!mesh.doubleSided && area < 0)) continue;
    const int x0 = std::max(sx0, static_cast<int>(std::floor(std::min({a.x, b.x, c.x}))));
    const int x1 = std::min(sx1, static_cast<int>(std::ceil(std::max({a.x, b.x, c.x}))));
    const int y0 = std::max(sy0, static_cast<int>(std::floor(std::min({a.y, b.y, c.y}))));
    const int y1 = std::min(sy1, static_cast<int>(std::ceil(std::max({a.y, b.y, c.y}))));
    if (x0 > x1 || y0 > y1) continue;
    const float inv = 1.f / area;
    const bool opaque = a.c.a >= 1 && b.c.a >= 1 && c.c.a >= 1;
    // Along a row each weight is linear in x: wa = ka * x + ma(y), and so for wb and wc.
    const float ka = (b.y - c.y) * inv, kb = (c.y - a.y) * inv;
    for (int y = y0; y <= y1; ++y) {
      const float py = static_cast<float>(y) + 0.5f;
      // The span of the row where all three weights are >= 0, widened by a sample so that
      // rounding never loses one; each sample is still tested below.
      const float ma = (b.x * (c.y - py) - (b.y - py) * c.x) * inv, mb = (c.x * (a.y - py) - (c.y - py) * a.x) * inv;
      float lo = static_cast<float>(x0), hi = static_cast<float>(x1) + 1.f;
      auto clip = [&lo, &hi](float k, float m) {  // keep k * px + m >= 0
        if (k > 0) lo = std::max(lo, -m / k);
        else if (k < 0) hi = std::min(hi, -m / k);
        else if (m < 0) hi = lo - 1;
      };
      clip(ka, ma);
      clip(kb, mb);
      clip(-ka - kb, 1.f - ma - mb);
      if (hi < lo) continue;
      const int xs = std::max(x0, static_cast<int>(std::floor(lo - 0.5f)) - 1);
      const int xe = std::min(x1, static_cast<int>(std::ceil(hi - 0.5f)) + 1);
      for (int x = xs; x <= xe; ++x) {
        const float px = static_cast<float>(x) + 0.5f;
        // Barycentric weights of a, b, c (signed areas of the opposite sub-triangles).
        float wa = ((b.x - px) * (c.y - py) - (b.y - py) * (c.x - px)) * inv;
        float wb = ((c.x - px) * (a.y - py) - (c.y - py) * (a.x - px)) * inv;
        float wc = 1.f - wa - wb;
        if (wa < 0 || wb < 0 || wc < 0) continue;
        const size_t at = static_cast<size_t>(y - sy0) * sw + static_cast<size_t>(x - sx0);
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
  for (int y = py0; y <= py1; ++y) {
    for (int x = px0; x <= px1; ++x) {
      Sample m;
      for (int j = 0; j < ss; ++j) {
        const Sample* row = &colour[static_cast<size_t>((y - py0) * ss + j) * sw + static_cast<size_t>((x - px0) * ss)];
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
      auto byte = [](float v) { return static_cast<uint8_t>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); };
      d[0] = byte((m.r + d[0] / 255.f * keep) / oa);
      d[1] = byte((m.g + d[1] / 255.f * keep) / oa);
      d[2] = byte((m.b + d[2] / 255.f * keep) / oa);
      d[3] = byte(oa);
    }
  }
  return true;
}

}  // namespace ff
