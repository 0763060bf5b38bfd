/*
 * Finds the first line break, arrow or byte outside ASCII between From and End, and returns End
 * when there is none. With SSE2 a long enough range is read in blocks of 16 bytes; shorter ranges,
 * and builds without SSE2, take the plain loop that closes each function. No byte at or past End
 * is read.
 */
#include "uByteScan.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

const char *FindLineBreak(const char *From, const char *End)
{
#ifdef __SSE2__
    // The last bytes are taken by one more block, overlapping the one before it.
    if (End - From >= 16) {
        const __m128i Cr = _mm_set1_epi8('\r'), Lf = _mm_set1_epi8('\n');
        for (const char *P = From;; P += 16) {
            // With 20 bytes the blocks start at 0 and 4; bytes 4 to 15 are read twice, but are
            // already known to hold no break.
            if (P > End - 16)
                P = End - 16;
            const __m128i Block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(P));
            // Bit 0 of the mask is the block's first byte, so the lowest set bit is the earliest
            // match.
            if (const int Mask = _mm_movemask_epi8(
                    _mm_or_si128(_mm_cmpeq_epi8(Block, Cr), _mm_cmpeq_epi8(Block, Lf))))
                return P + __builtin_ctz(Mask);
            if (P == End - 16)
                return End;
        }
    }
#endif
    while (From < End && *From != '\r' && *From != '\n')
        ++From;
    return From;
}

const char *FindArrow(const char *From, const char *End)
{
#ifdef __SSE2__
    // Sixteen candidate positions at a time: blocks at P, P + 1 and P + 2 must lie before End.
    if (End - From >= 18) {
        const __m128i Dash = _mm_set1_epi8('-'), Greater = _mm_set1_epi8('>');
        auto Match = [&](const char *P) {
            auto Load = [](const char *Q) {
                return _mm_loadu_si128(reinterpret_cast<const __m128i *>(Q));
            };
            return _mm_movemask_epi8(_mm_and_si128(
                _mm_and_si128(_mm_cmpeq_epi8(Load(P), Dash), _mm_cmpeq_epi8(Load(P + 1), Dash)),
                _mm_cmpeq_epi8(Load(P + 2), Greater)));
        };
        for (const char *P = From;; P += 16) {
            // In 20 bytes the second round tries positions 2 to 17, the last where three bytes
            // fit.
            if (P > End - 18)
                P = End - 18;
            if (const int Mask = Match(P))
                return P + __builtin_ctz(Mask);
            if (P == End - 18)
                return End;
        }
    }
#endif
    for (; End - From >= 3; ++From)
        if (From[0] == '-' && From[1] == '-' && From[2] == '>')
            return From;
    return End;
}

const char *FindNonAscii(const char *From, const char *End)
{
#ifdef __SSE2__
    // As for line breaks.
    if (End - From >= 16) {
        for (const char *P = From;; P += 16) {
            if (P > End - 16)
                P = End - 16;
            // The mask takes each byte's top bit, set from 0x80 on, so no comparison is needed.
            if (const int Mask
                = _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(P))))
                return P + __builtin_ctz(Mask);
            if (P == End - 16)
                return End;
        }
    }
#endif
    // Without the cast, 0xC3 in a signed char would be negative and pass for ASCII.
    while (From < End && static_cast<unsigned char>(*From) < 0x80)
        ++From;
    return From;
}
