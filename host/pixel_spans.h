#pragma once
// The software painter's row loops, written once over four lanes (host/pixel_simd.h) and
// instantiated for SSE2 and for plain C++. Pixels are ARGB8888 words, straight (not
// premultiplied) colour, as SDL's surfaces hold them.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "host/pixel_simd.h"

namespace ff::host::px {

// SDL's blend of a straight ARGB8888 source over an ARGB8888 (or XRGB) target, bit for bit as
// its blitter does it on this platform: alpha 0 leaves the target, 255 copies the source, and
// between, each colour is s*a/256 + d*(255-a)/256 (each term rounded down) and alpha is
// sa*255/256 + da*(255-a)/256.
template <class L>
inline typename L::U BlendOver(typename L::U s, typename L::U d) {
  using U = typename L::U;
  const U lanes = L::Set1(0x00ff00ffu);
  const U a = L::template Shr<24>(s);
  const U ia = L::Sub(L::Set1(255), a);
  const U a2 = L::Or(a, L::template Shl<16>(a)), ia2 = L::Or(ia, L::template Shl<16>(ia));
  const U aAg = L::Or(a, L::Set1(255u << 16));  // alpha's own half is weighted by 255
  const U rb = L::Add(L::template Shr16<8>(L::Mul16(L::And(s, lanes), a2)),
                      L::template Shr16<8>(L::Mul16(L::And(d, lanes), ia2)));
  const U ag = L::Add(L::template Shr16<8>(L::Mul16(L::And(L::template Shr<8>(s), lanes), aAg)),
                      L::template Shr16<8>(L::Mul16(L::And(L::template Shr<8>(d), lanes), ia2)));
  const U mixed = L::Or(rb, L::template Shl<8>(ag));
  const U none = L::Eq(a, L::Set1(0)), full = L::Eq(a, L::Set1(255));
  return L::Or(L::Or(L::And(full, s), L::And(none, d)), L::AndNot(L::Or(full, none), mixed));
}

inline uint32_t BlendOverOne(uint32_t s, uint32_t d) {
  return BlendOver<ScalarLanes>(ScalarLanes::Set1(s), ScalarLanes::Set1(d)).l[0];
}

// n source pixels blended over n target pixels.
template <class L>
void BlendRow(uint32_t* dst, const uint32_t* src, int n) {
  using U = typename L::U;
  const U zero = L::Set1(0), alpha = L::Set1(0xff000000u);
  int x = 0;
  for (; x + 4 <= n; x += 4) {
    const U s = L::Load(src + x);
    const U a = L::And(s, alpha);
    if (L::All(L::Eq(a, zero))) continue;
    if (L::All(L::Eq(a, alpha))) {
      L::Store(dst + x, s);
      continue;
    }
    L::Store(dst + x, BlendOver<L>(s, L::Load(dst + x)));
  }
  for (; x < n; ++x) dst[x] = BlendOverOne(src[x], dst[x]);
}

// SDL's blend of a straight ARGB8888 source faded by alpha m (below 255) over an ARGB8888 target,
// bit for bit: the source alpha becomes sa = a*m/255 and the colour is premultiplied by it, then
// each colour is s*sa/255 + d*(255-sa)/255 and alpha sa + da*(255-sa)/255 (every quotient rounded
// down; x/255 is worked out as ((x+1) + ((x+1)>>8)) >> 8, exact for x below 65536).
template <class L>
inline typename L::U BlendFaded(typename L::U s, typename L::U d, typename L::U m) {
  using U = typename L::U;
  const U lanes = L::Set1(0x00ff00ffu), one = L::Set1(0x00010001u);
  const auto div255 = [&](U x) {
    const U t = L::Add(x, one);
    return L::template Shr16<8>(L::Add(t, L::And(L::template Shr16<8>(t), lanes)));
  };
  const U sa = div255(L::Mul16(L::template Shr<24>(s), m));
  const U ia = L::Sub(L::Set1(255), sa);
  const U sa2 = L::Or(sa, L::template Shl<16>(sa)), ia2 = L::Or(ia, L::template Shl<16>(ia));
  const U rb = L::Add(div255(L::Mul16(L::And(s, lanes), sa2)), div255(L::Mul16(L::And(d, lanes), ia2)));
  const U sg = L::And(div255(L::Mul16(L::And(L::template Shr<8>(s), lanes), sa2)), L::Set1(0xffu));
  const U ag = L::Add(L::Or(sg, L::template Shl<16>(sa)), div255(L::Mul16(L::And(L::template Shr<8>(d), lanes), ia2)));
  return L::Or(rb, L::template Shl<8>(ag));
}

inline uint32_t BlendFadedOne(uint32_t s, uint32_t d, uint32_t m) {
  return BlendFaded<ScalarLanes>(ScalarLanes::Set1(s), ScalarLanes::Set1(d), ScalarLanes::Set1(m)).l[0];
}

// n source pixels faded by alpha m (0..254) blended over n target pixels.
template <class L>
void BlendRowFaded(uint32_t* dst, const uint32_t* src, int n, uint32_t m) {
  using U = typename L::U;
  const U zero = L::Set1(0), alpha = L::Set1(0xff000000u), mm = L::Set1(m);
  int x = 0;
  for (; x + 4 <= n; x += 4) {
    const U s = L::Load(src + x);
    if (L::All(L::Eq(L::And(s, alpha), zero))) continue;
    L::Store(dst + x, BlendFaded<L>(s, L::Load(dst + x), mm));
  }
  for (; x < n; ++x) dst[x] = BlendFadedOne(src[x], dst[x], m);
}

// One row of a turned, bilinear-sampled sprite. The state at the row's first pixel and its step
// per pixel come from the caller; lx, ly (the pixel centre in the quad's own frame) are stepped
// by addition, pixel after pixel, so every build rounds them alike.
struct TurnedSource {
  const uint8_t* pixels = nullptr;
  int pitch = 0;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // the source rectangle, [x0, x1) x [y0, y1)
  float hw = 0, hh = 0;                // half the quad's size, output pixels
  float cs = 1, sn = 0;                // the turn; lx steps by cs, ly by -sn
  int32_t duf = 0, dvf = 0;            // texture steps per pixel, 16.16
  uint32_t tint = 0xffffffffu;         // RGBA
};

struct TurnedRowStart {
  float lx = 0, ly = 0;
  int32_t uf = 0, vf = 0;
};

// Moves the row's state past n pixels without painting them (those left of a clip).
inline void SkipTurned(const TurnedSource& t, TurnedRowStart& st, int n) {
  for (int i = 0; i < n; ++i) {
    st.lx += t.cs;
    st.ly -= t.sn;
    st.uf += t.duf;
    st.vf += t.dvf;
  }
}

// Paints n pixels from out[0]: blended over what is there (Blend), or stored as the sprite's
// own straight pixels where it covers (a picture to be blended later); uncovered pixels are left.
template <class L, bool Blend>
void TurnedRow(const TurnedSource& t, TurnedRowStart st, uint32_t* out, int n) {
  using U = typename L::U;
  using F = typename L::F;
  const auto texel = [&](int x, int y) {
    x = x < t.x0 ? t.x0 : x > t.x1 - 1 ? t.x1 - 1 : x;
    y = y < t.y0 ? t.y0 : y > t.y1 - 1 ? t.y1 - 1 : y;
    return reinterpret_cast<const uint32_t*>(t.pixels + static_cast<std::ptrdiff_t>(y) * t.pitch)[x];
  };
  const U lanes = L::Set1(0x00ff00ffu), w256 = L::Set1(256), one8 = L::Set1(255);
  const bool tinted = t.tint != 0xffffffffu;
  const U tintRb = L::Set1(((t.tint >> 24) << 16) | ((t.tint >> 8) & 255));
  const U tintAg = L::Set1(((t.tint & 255) << 16) | ((t.tint >> 16) & 255));
  const U round = L::Set1(0x00800080u);
  const F oneF = L::Set1F(1.f);
  uint32_t k0[4], k1[4], k2[4], k3[4], fu[4], fv[4], d[4];
  float inX[4], inY[4];
  const auto make = [](const uint32_t* a) { return L::Make(a[0], a[1], a[2], a[3]); };
  const auto makeF = [](const float* a) { return L::MakeF(a[0], a[1], a[2], a[3]); };
  for (int x = 0; x < n; x += 4) {
    const int m = n - x < 4 ? n - x : 4;
    bool any = false;
    for (int i = 0; i < 4; ++i) {
      k0[i] = k1[i] = k2[i] = k3[i] = 0;
      fu[i] = fv[i] = 0;
      inX[i] = inY[i] = 1.f;
      if (i >= m) continue;
      const float ix = t.hw - (st.lx < 0 ? -st.lx : st.lx) + 0.5f, iy = t.hh - (st.ly < 0 ? -st.ly : st.ly) + 0.5f;
      const int32_t uf = st.uf, vf = st.vf;
      st.lx += t.cs;
      st.ly -= t.sn;
      st.uf += t.duf;
      st.vf += t.dvf;
      if (ix <= 0 || iy <= 0) continue;  // black texels: alpha 0, the pixel is left
      any = true;
      inX[i] = ix;
      inY[i] = iy;
      const int iu = uf >> 16, iv = vf >> 16;
      fu[i] = static_cast<uint32_t>(uf >> 8) & 255;
      fv[i] = static_cast<uint32_t>(vf >> 8) & 255;
      if (iu >= t.x0 && iu + 1 < t.x1 && iv >= t.y0 && iv + 1 < t.y1) {
        const auto* p = reinterpret_cast<const uint32_t*>(t.pixels + static_cast<std::ptrdiff_t>(iv) * t.pitch) + iu;
        const auto* q = reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(p) + t.pitch);
        k0[i] = p[0];
        k1[i] = p[1];
        k2[i] = q[0];
        k3[i] = q[1];
      } else {
        k0[i] = texel(iu, iv);
        k1[i] = texel(iu + 1, iv);
        k2[i] = texel(iu, iv + 1);
        k3[i] = texel(iu + 1, iv + 1);
      }
    }
    if (!any) continue;
    // Bilinear weights summing to 256, on straight colour; two channels a multiply, each
    // 16-bit half holding at most 255 * 256.
    const U u = make(fu), v = make(fv);
    const U nu = L::Sub(w256, u), nv = L::Sub(w256, v);
    const U w0 = L::template Shr<8>(L::MulLow16To32(nu, nv)), w1 = L::template Shr<8>(L::MulLow16To32(u, nv)),
            w2 = L::template Shr<8>(L::MulLow16To32(nu, v));
    const U w3 = L::Sub(L::Sub(L::Sub(w256, w0), w1), w2);
    const auto both = [](U w) { return L::Or(w, L::template Shl<16>(w)); };
    const U b0 = both(w0), b1 = both(w1), b2 = both(w2), b3 = both(w3);
    const U p0 = make(k0), p1 = make(k1), p2 = make(k2), p3 = make(k3);
    const auto mix = [&](U q0, U q1, U q2, U q3) {
      const U sum = L::Add(L::Add(L::Mul16(q0, b0), L::Mul16(q1, b1)), L::Add(L::Mul16(q2, b2), L::Mul16(q3, b3)));
      return L::template Shr16<8>(sum);
    };
    U ag = mix(L::And(L::template Shr<8>(p0), lanes), L::And(L::template Shr<8>(p1), lanes),
               L::And(L::template Shr<8>(p2), lanes), L::And(L::template Shr<8>(p3), lanes));
    U rb = mix(L::And(p0, lanes), L::And(p1, lanes), L::And(p2, lanes), L::And(p3, lanes));
    const U al = L::template Shr<16>(ag);
    const U skip = L::Eq(al, L::Set1(0));
    if (L::All(skip)) continue;
    // Edges smoothed over a pixel; a factor of one inside, which leaves alpha as it is.
    const U edged = L::ToIntTrunc(L::MulF(L::MulF(L::ToFloat(al), L::MinF(makeF(inX), oneF)),
                                          L::MinF(makeF(inY), oneF)));
    ag = L::Or(L::template Shl<16>(edged), L::And(ag, one8));
    if (tinted) {
      // x * t / 255, rounded, without a division.
      const auto times = [&](U c, U k) {
        const U mm = L::Add(L::Mul16(c, k), round);
        return L::template Shr16<8>(L::Add(mm, L::template Shr16<8>(mm)));
      };
      rb = times(rb, tintRb);
      ag = times(ag, tintAg);
    }
    const U px = L::AndNot(skip, L::Or(rb, L::template Shl<8>(ag)));
    uint32_t* o = out + x;
    U dst;
    if (m == 4) {
      dst = L::Load(o);
    } else {
      for (int i = 0; i < 4; ++i) d[i] = i < m ? o[i] : 0;
      dst = make(d);
    }
    const U res = Blend ? BlendOver<L>(px, dst) : L::Or(L::And(skip, dst), L::AndNot(skip, px));
    if (m == 4) {
      L::Store(o, res);
    } else {
      L::Store(d, res);
      std::memcpy(o, d, static_cast<size_t>(m) * 4);
    }
  }
}

}  // namespace ff::host::px
