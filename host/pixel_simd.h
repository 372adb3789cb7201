#pragma once
// Four 32-bit lanes for the painter's span loops: SSE2 where the compiler has it, plain C++
// everywhere (the same operations lane by lane). The span loops are written once against this
// small set, so every build, and a test comparing the two, paints the same bytes.
// "16" operations work on the two 16-bit halves of each lane on their own.
#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#define FF_PIXEL_SSE2 1
#include <emmintrin.h>
#endif

namespace ff::host::px {

struct ScalarLanes {
  struct U {
    uint32_t l[4];
  };
  struct F {
    float l[4];
  };
  static U Load(const uint32_t* p) {
    U r;
    std::memcpy(r.l, p, 16);
    return r;
  }
  static void Store(uint32_t* p, U v) { std::memcpy(p, v.l, 16); }
  static U Set1(uint32_t v) { return {{v, v, v, v}}; }
  static U Make(uint32_t a, uint32_t b, uint32_t c, uint32_t d) { return {{a, b, c, d}}; }
  static F MakeF(float a, float b, float c, float d) { return {{a, b, c, d}}; }
  template <class Op>
  static U Map(U a, U b, Op op) {
    return {{op(a.l[0], b.l[0]), op(a.l[1], b.l[1]), op(a.l[2], b.l[2]), op(a.l[3], b.l[3])}};
  }
  static U And(U a, U b) { return Map(a, b, [](uint32_t x, uint32_t y) { return x & y; }); }
  static U Or(U a, U b) { return Map(a, b, [](uint32_t x, uint32_t y) { return x | y; }); }
  static U AndNot(U a, U b) { return Map(a, b, [](uint32_t x, uint32_t y) { return ~x & y; }); }
  static U Add(U a, U b) { return Map(a, b, [](uint32_t x, uint32_t y) { return x + y; }); }
  static U Sub(U a, U b) { return Map(a, b, [](uint32_t x, uint32_t y) { return x - y; }); }
  static U Eq(U a, U b) { return Map(a, b, [](uint32_t x, uint32_t y) { return x == y ? ~0u : 0u; }); }
  // Of a mask: every lane set, no lane set.
  static bool All(U m) { return (m.l[0] & m.l[1] & m.l[2] & m.l[3]) == ~0u; }
  static bool None(U m) { return (m.l[0] | m.l[1] | m.l[2] | m.l[3]) == 0; }
  template <int N>
  static U Shr(U a) {
    return Map(a, a, [](uint32_t x, uint32_t) { return x >> N; });
  }
  template <int N>
  static U Shl(U a) {
    return Map(a, a, [](uint32_t x, uint32_t) { return x << N; });
  }
  // Low 16 bits of each half's product.
  static U Mul16(U a, U b) {
    return Map(a, b, [](uint32_t x, uint32_t y) {
      return (((x >> 16) * (y >> 16)) & 0xffffu) << 16 | (((x & 0xffffu) * (y & 0xffffu)) & 0xffffu);
    });
  }
  template <int N>
  static U Shr16(U a) {
    return Map(a, a, [](uint32_t x, uint32_t) { return ((x >> 16) >> N) << 16 | ((x & 0xffffu) >> N); });
  }
  // Whole 32-bit product of lanes that hold at most 16 bits.
  static U MulLow16To32(U a, U b) { return Map(a, b, [](uint32_t x, uint32_t y) { return x * y; }); }
  // Low 32 bits of the product, any lanes.
  static U MulLo32(U a, U b) { return Map(a, b, [](uint32_t x, uint32_t y) { return x * y; }); }
  // Shifted right with the sign copied in, as on a signed int.
  template <int N>
  static U Sra(U a) {
    return Map(a, a, [](uint32_t x, uint32_t) { return static_cast<uint32_t>(static_cast<int32_t>(x) >> N); });
  }
  // All ones where a > b, both signed.
  static U Gt(U a, U b) {
    return Map(a, b, [](uint32_t x, uint32_t y) { return static_cast<int32_t>(x) > static_cast<int32_t>(y) ? ~0u : 0u; });
  }
  // Two neighbouring words from each of four places: the first of each pair in `first`, the
  // second in `second`, lane by lane.
  static void LoadPairs(const uint32_t* a, const uint32_t* b, const uint32_t* c, const uint32_t* d, U& first,
                        U& second) {
    first = {{a[0], b[0], c[0], d[0]}};
    second = {{a[1], b[1], c[1], d[1]}};
  }

  static F Load(const float* p) {
    F r;
    std::memcpy(r.l, p, 16);
    return r;
  }
  template <class Op>
  static F MapF(F a, F b, Op op) {
    return {{op(a.l[0], b.l[0]), op(a.l[1], b.l[1]), op(a.l[2], b.l[2]), op(a.l[3], b.l[3])}};
  }
  static F MulF(F a, F b) { return MapF(a, b, [](float x, float y) { return x * y; }); }
  static F MinF(F a, F b) { return MapF(a, b, [](float x, float y) { return x < y ? x : y; }); }  // as minps
  static F AddF(F a, F b) { return MapF(a, b, [](float x, float y) { return x + y; }); }
  static F SubF(F a, F b) { return MapF(a, b, [](float x, float y) { return x - y; }); }
  // Without its sign (-0 gives +0, which adds and subtracts as -0 does).
  static F AbsF(F a) { return MapF(a, a, [](float x, float) { return x < 0 ? -x : x; }); }
  static F Set1F(float v) { return {{v, v, v, v}}; }
  static F ToFloat(U a) {
    return {{static_cast<float>(static_cast<int32_t>(a.l[0])), static_cast<float>(static_cast<int32_t>(a.l[1])),
             static_cast<float>(static_cast<int32_t>(a.l[2])), static_cast<float>(static_cast<int32_t>(a.l[3]))}};
  }
  // Towards zero, as a cast does.
  static U ToIntTrunc(F a) {
    return {{static_cast<uint32_t>(static_cast<int32_t>(a.l[0])), static_cast<uint32_t>(static_cast<int32_t>(a.l[1])),
             static_cast<uint32_t>(static_cast<int32_t>(a.l[2])), static_cast<uint32_t>(static_cast<int32_t>(a.l[3]))}};
  }
  // All ones where a <= b.
  static U LessEqF(F a, F b) {
    return {{a.l[0] <= b.l[0] ? ~0u : 0u, a.l[1] <= b.l[1] ? ~0u : 0u, a.l[2] <= b.l[2] ? ~0u : 0u,
             a.l[3] <= b.l[3] ? ~0u : 0u}};
  }
};

#ifdef FF_PIXEL_SSE2
struct Sse2Lanes {
  struct U {
    __m128i v;
  };
  struct F {
    __m128 v;
  };
  static U Load(const uint32_t* p) { return {_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))}; }
  static void Store(uint32_t* p, U v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v.v); }
  static U Set1(uint32_t v) { return {_mm_set1_epi32(static_cast<int>(v))}; }
  static U Make(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    return {_mm_setr_epi32(static_cast<int>(a), static_cast<int>(b), static_cast<int>(c), static_cast<int>(d))};
  }
  static F MakeF(float a, float b, float c, float d) { return {_mm_setr_ps(a, b, c, d)}; }
  static U And(U a, U b) { return {_mm_and_si128(a.v, b.v)}; }
  static U Or(U a, U b) { return {_mm_or_si128(a.v, b.v)}; }
  static U AndNot(U a, U b) { return {_mm_andnot_si128(a.v, b.v)}; }
  static U Add(U a, U b) { return {_mm_add_epi32(a.v, b.v)}; }
  static U Sub(U a, U b) { return {_mm_sub_epi32(a.v, b.v)}; }
  static U Eq(U a, U b) { return {_mm_cmpeq_epi32(a.v, b.v)}; }
  static bool All(U m) { return _mm_movemask_epi8(m.v) == 0xffff; }
  static bool None(U m) { return _mm_movemask_epi8(m.v) == 0; }
  template <int N>
  static U Shr(U a) {
    return {_mm_srli_epi32(a.v, N)};
  }
  template <int N>
  static U Shl(U a) {
    return {_mm_slli_epi32(a.v, N)};
  }
  static U Mul16(U a, U b) { return {_mm_mullo_epi16(a.v, b.v)}; }
  template <int N>
  static U Shr16(U a) {
    return {_mm_srli_epi16(a.v, N)};
  }
  static U MulLow16To32(U a, U b) {
    const __m128i lo = _mm_mullo_epi16(a.v, b.v), hi = _mm_mulhi_epu16(a.v, b.v);
    return {_mm_or_si128(lo, _mm_slli_epi32(hi, 16))};
  }
  static U MulLo32(U a, U b) {
    const __m128i even = _mm_mul_epu32(a.v, b.v);
    const __m128i odd = _mm_mul_epu32(_mm_srli_epi64(a.v, 32), _mm_srli_epi64(b.v, 32));
    return {_mm_unpacklo_epi32(_mm_shuffle_epi32(even, _MM_SHUFFLE(0, 0, 2, 0)),
                               _mm_shuffle_epi32(odd, _MM_SHUFFLE(0, 0, 2, 0)))};
  }
  template <int N>
  static U Sra(U a) {
    return {_mm_srai_epi32(a.v, N)};
  }
  static U Gt(U a, U b) { return {_mm_cmpgt_epi32(a.v, b.v)}; }
  static void LoadPairs(const uint32_t* a, const uint32_t* b, const uint32_t* c, const uint32_t* d, U& first,
                        U& second) {
    const auto pair = [](const uint32_t* p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); };
    const __m128i ab = _mm_unpacklo_epi32(pair(a), pair(b)), cd = _mm_unpacklo_epi32(pair(c), pair(d));
    first = {_mm_unpacklo_epi64(ab, cd)};
    second = {_mm_unpackhi_epi64(ab, cd)};
  }

  static F Load(const float* p) { return {_mm_loadu_ps(p)}; }
  static F MulF(F a, F b) { return {_mm_mul_ps(a.v, b.v)}; }
  static F MinF(F a, F b) { return {_mm_min_ps(a.v, b.v)}; }
  static F AddF(F a, F b) { return {_mm_add_ps(a.v, b.v)}; }
  static F SubF(F a, F b) { return {_mm_sub_ps(a.v, b.v)}; }
  static F AbsF(F a) { return {_mm_andnot_ps(_mm_set1_ps(-0.f), a.v)}; }
  static F Set1F(float v) { return {_mm_set1_ps(v)}; }
  static F ToFloat(U a) { return {_mm_cvtepi32_ps(a.v)}; }
  static U ToIntTrunc(F a) { return {_mm_cvttps_epi32(a.v)}; }
  static U LessEqF(F a, F b) { return {_mm_castps_si128(_mm_cmple_ps(a.v, b.v))}; }
};
using FastLanes = Sse2Lanes;
#else
using FastLanes = ScalarLanes;
#endif

}  // namespace ff::host::px
