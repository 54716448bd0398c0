// MakeProgressiveGreyJpeg: the segments, then the entropy-coded scans. The DC
// scan codes every block's difference as category 0 (one bit); every AC scan
// is nothing but end-of-band runs (EOBn, up to 32767 blocks a code), which
// first scans and refinements read alike when every coefficient is zero.
#include "tests/support/crafted_jpeg.h"

#include <algorithm>

namespace {

typedef std::vector<uint8_t> Bytes;

void PutSegment(Bytes* out, uint8_t marker, const Bytes& payload) {
    const size_t length = payload.size() + 2;
    out->insert(out->end(), {0xFF, marker, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)});
    out->insert(out->end(), payload.begin(), payload.end());
}

// Entropy-coded bits, most significant first, with a zero stuffed after every 0xFF.
class BitWriter {
public:
    explicit BitWriter(Bytes* out) : out_(out) {}
    void Put(uint32_t value, int count) {
        for (int i = count - 1; i >= 0; --i) {
            byte_ = static_cast<uint8_t>(byte_ << 1 | ((value >> i) & 1));
            if (++bits_ == 8) Emit();
        }
    }
    // Pads the last byte with ones, as the standard asks.
    void Flush() {
        while (bits_ != 0) Put(1, 1);
    }

private:
    void Emit() {
        out_->push_back(byte_);
        if (byte_ == 0xFF) out_->push_back(0x00);
        byte_ = 0;
        bits_ = 0;
    }
    Bytes* out_;
    uint8_t byte_ = 0;
    int bits_ = 0;
};

void PutScanHeader(Bytes* out, int ss, int se, int ah, int al) {
    // One component (id 1) with DC table 0 and AC table 0.
    PutSegment(out, 0xDA,
               {1, 1, 0x00, static_cast<uint8_t>(ss), static_cast<uint8_t>(se), static_cast<uint8_t>(ah << 4 | al)});
}

}  // namespace

std::vector<uint8_t> MakeProgressiveGreyJpeg(int width, int height, int scans) {
    scans = std::max(1, std::min(scans, kMaxCraftedScans));
    Bytes out = {0xFF, 0xD8};
    // Quantisation table 0, 8-bit, all ones.
    Bytes quantisation(65, 1);
    quantisation[0] = 0x00;
    PutSegment(&out, 0xDB, quantisation);
    PutSegment(&out, 0xC2,
               {8, static_cast<uint8_t>(height >> 8), static_cast<uint8_t>(height), static_cast<uint8_t>(width >> 8),
                static_cast<uint8_t>(width), 1, 1, 0x11, 0});
    // DC table 0: category 0 alone, code 0.
    Bytes dc = {0x00, 1};
    dc.resize(17, 0);
    dc.push_back(0x00);
    PutSegment(&out, 0xC4, dc);
    // AC table 0: EOB0 to EOB14 (symbols 0x00 to 0xE0), fifteen 4-bit codes, EOBn coded as n.
    Bytes ac = {0x10, 0, 0, 0, 15};
    ac.resize(17, 0);
    for (int n = 0; n <= 14; ++n) ac.push_back(static_cast<uint8_t>(n << 4));
    PutSegment(&out, 0xC4, ac);

    const uint64_t blocks = static_cast<uint64_t>((width + 7) / 8) * static_cast<uint64_t>((height + 7) / 8);
    PutScanHeader(&out, 0, 0, 0, 0);
    {
        BitWriter bits(&out);
        for (uint64_t b = 0; b < blocks; ++b) bits.Put(0, 1);
        bits.Flush();
    }
    int written = 1;
    for (int k = 1; k <= 63 && written < scans; ++k) {
        for (int al = 13; al >= 0 && written < scans; --al, ++written) {
            PutScanHeader(&out, k, k, al == 13 ? 0 : al + 1, al);
            BitWriter bits(&out);
            for (uint64_t left = blocks; left > 0;) {
                const uint32_t run = static_cast<uint32_t>(std::min<uint64_t>(left, 32767));
                int n = 0;
                while ((run >> (n + 1)) != 0) ++n;
                bits.Put(static_cast<uint32_t>(n), 4);
                bits.Put(run - (1u << n), n);
                left -= run;
            }
            bits.Flush();
        }
    }
    out.insert(out.end(), {0xFF, 0xD9});
    return out;
}
