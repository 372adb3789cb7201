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

// Of two lanes, a where the mask is set, else b.
template <class L>
inline typename L::U Select(typename L::U mask, typename L::U a, typename L::U b) {
  return L::Or(L::And(mask, a), L::AndNot(mask, b));
}

// Signed a clamped to [lo, hi].
template <class L>
inline typename L::U Clamp(typename L::U a, typename L::U lo, typename L::U hi) {
  a = Select<L>(L::Gt(lo, a), lo, a);
  return Select<L>(L::Gt(a, hi), hi, a);
}

// Paints n pixels from out[0]: blended over what is there (Blend), or stored as the sprite's
// own straight pixels where it covers (a picture to be blended later); uncovered pixels are left.
// Four pixels at a time: their texel places are worked out in lanes, clamped to the source
// rectangle; where every covered pixel's two columns lie inside it, each pixel's texel pairs are
// read as two 64-bit loads, else texel by texel.
template <class L, bool Blend>
void TurnedRow(const TurnedSource& t, TurnedRowStart st, uint32_t* out, int n) {
  using U = typename L::U;
  using F = typename L::F;
  const U lanes = L::Set1(0x00ff00ffu), w256 = L::Set1(256), one8 = L::Set1(255), zero = L::Set1(0);
  const bool tinted = t.tint != 0xffffffffu;
  const U tintRb = L::Set1(((t.tint >> 24) << 16) | ((t.tint >> 8) & 255));
  const U tintAg = L::Set1(((t.tint & 255) << 16) | ((t.tint >> 16) & 255));
  const U round = L::Set1(0x00800080u);
  const F oneF = L::Set1F(1.f), halfF = L::Set1F(0.5f), zeroF = L::Set1F(0.f);
  const F hwF = L::Set1F(t.hw), hhF = L::Set1F(t.hh);
  const U ux0 = L::Set1(static_cast<uint32_t>(t.x0)), ux1 = L::Set1(static_cast<uint32_t>(t.x1 - 1));
  const U uy0 = L::Set1(static_cast<uint32_t>(t.y0)), uy1 = L::Set1(static_cast<uint32_t>(t.y1 - 1));
  const U pitch = L::Set1(static_cast<uint32_t>(t.pitch)), one = L::Set1(1);
  // u and v of the four pixels, 16.16: a fixed step adds up alike in any order.
  const uint32_t du = static_cast<uint32_t>(t.duf), dv = static_cast<uint32_t>(t.dvf);
  U uf = L::Add(L::Set1(static_cast<uint32_t>(st.uf)), L::Make(0, du, 2 * du, 3 * du));
  U vf = L::Add(L::Set1(static_cast<uint32_t>(st.vf)), L::Make(0, dv, 2 * dv, 3 * dv));
  const U du4 = L::Set1(4 * du), dv4 = L::Set1(4 * dv);
  const U tail[4] = {L::Make(0, ~0u, ~0u, ~0u), L::Make(0, 0, ~0u, ~0u), L::Make(0, 0, 0, ~0u), zero};
  alignas(16) uint32_t o0[4], o1[4], o2[4], o3[4], d[4];
  alignas(16) float lxs[4], lys[4];
  const auto* base = t.pixels;
  const auto at = [base](uint32_t offset) { return reinterpret_cast<const uint32_t*>(base + offset); };
  for (int x = 0; x < n; x += 4, uf = L::Add(uf, du4), vf = L::Add(vf, dv4)) {
    const int m = n - x < 4 ? n - x : 4;
    // lx, ly one after the other, as the rows are stepped everywhere else.
    for (int i = 0; i < 4; ++i) {
      lxs[i] = st.lx;
      lys[i] = st.ly;
      if (i >= m) continue;
      st.lx += t.cs;
      st.ly -= t.sn;
    }
    const F inX = L::AddF(L::SubF(hwF, L::AbsF(L::Load(lxs))), halfF);
    const F inY = L::AddF(L::SubF(hhF, L::AbsF(L::Load(lys))), halfF);
    // Uncovered: black texels, alpha 0, the pixel is left; so are the lanes past the row.
    const U outside = L::Or(L::Or(L::LessEqF(inX, zeroF), L::LessEqF(inY, zeroF)), tail[m - 1]);
    if (L::All(outside)) continue;
    const U iu = L::template Sra<16>(uf), iv = L::template Sra<16>(vf);
    const U cu0 = Clamp<L>(iu, ux0, ux1), cu1 = Clamp<L>(L::Add(iu, one), ux0, ux1);
    const U row0 = L::MulLo32(Clamp<L>(iv, uy0, uy1), pitch);
    const U row1 = L::MulLo32(Clamp<L>(L::Add(iv, one), uy0, uy1), pitch);
    U p0, p1, p2, p3;
    if (L::All(L::Or(outside, L::Eq(cu1, L::Add(cu0, one))))) {
      // Both columns inside for every covered pixel (so the rectangle is at least two wide);
      // the others read the pair at its left edge and are dropped below.
      const U col = L::template Shl<2>(Select<L>(outside, ux0, cu0));
      L::Store(o0, L::Add(row0, col));
      L::Store(o1, L::Add(row1, col));
      L::LoadPairs(at(o0[0]), at(o0[1]), at(o0[2]), at(o0[3]), p0, p1);
      L::LoadPairs(at(o1[0]), at(o1[1]), at(o1[2]), at(o1[3]), p2, p3);
    } else {
      const U col0 = L::template Shl<2>(cu0), col1 = L::template Shl<2>(cu1);
      L::Store(o0, L::Add(row0, col0));
      L::Store(o1, L::Add(row0, col1));
      L::Store(o2, L::Add(row1, col0));
      L::Store(o3, L::Add(row1, col1));
      p0 = L::Make(*at(o0[0]), *at(o0[1]), *at(o0[2]), *at(o0[3]));
      p1 = L::Make(*at(o1[0]), *at(o1[1]), *at(o1[2]), *at(o1[3]));
      p2 = L::Make(*at(o2[0]), *at(o2[1]), *at(o2[2]), *at(o2[3]));
      p3 = L::Make(*at(o3[0]), *at(o3[1]), *at(o3[2]), *at(o3[3]));
    }
    // Bilinear weights summing to 256, on straight colour; two channels a multiply, each
    // 16-bit half holding at most 255 * 256.
    const U u = L::And(L::template Shr<8>(uf), one8), v = L::And(L::template Shr<8>(vf), one8);
    const U nu = L::Sub(w256, u), nv = L::Sub(w256, v);
    const U w0 = L::template Shr<8>(L::MulLow16To32(nu, nv)), w1 = L::template Shr<8>(L::MulLow16To32(u, nv)),
            w2 = L::template Shr<8>(L::MulLow16To32(nu, v));
    const U w3 = L::Sub(L::Sub(L::Sub(w256, w0), w1), w2);
    const auto both = [](U w) { return L::Or(w, L::template Shl<16>(w)); };
    const U b0 = both(w0), b1 = both(w1), b2 = both(w2), b3 = both(w3);
    const auto mix = [&](U q0, U q1, U q2, U q3) {
      const U sum = L::Add(L::Add(L::Mul16(q0, b0), L::Mul16(q1, b1)), L::Add(L::Mul16(q2, b2), L::Mul16(q3, b3)));
      return L::template Shr16<8>(sum);
    };
    U ag = mix(L::And(L::template Shr<8>(p0), lanes), L::And(L::template Shr<8>(p1), lanes),
               L::And(L::template Shr<8>(p2), lanes), L::And(L::template Shr<8>(p3), lanes));
    U rb = mix(L::And(p0, lanes), L::And(p1, lanes), L::And(p2, lanes), L::And(p3, lanes));
    const U al = L::template Shr<16>(ag);
    const U skip = L::Or(outside, L::Eq(al, zero));
    if (L::All(skip)) continue;
    // Edges smoothed over a pixel; a factor of one inside, which leaves alpha as it is.
    const U edged = L::ToIntTrunc(L::MulF(L::MulF(L::ToFloat(al), L::MinF(inX, oneF)), L::MinF(inY, oneF)));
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
      dst = L::Load(d);
    }
    const U res = Blend ? BlendOver<L>(px, dst) : Select<L>(skip, dst, px);
    if (m == 4) {
      L::Store(o, res);
    } else {
      L::Store(d, res);
      std::memcpy(o, d, static_cast<size_t>(m) * 4);
    }
  }
}

}  // namespace ff::host::px
