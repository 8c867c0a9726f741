// UTF-8 template files: telling them from code page 1251, and converting.
#include <string.h>
#include "file_text.h"

// Fills a code before decoding: utf8_step stores a character only when it returns 1, and both
// callers read it only then.
static const unsigned long NONE = ~0UL;
// Offset 0 is a real position, so "none" needs a value that no file offset reaches.
static const unsigned long long NOWHERE = ~0ULL;

// The characters of 1251's bytes 0x80..0xBF; 0 where the byte has none.
// 0xC0..0xFF are U+0410..U+044F in order.
static const unsigned short cp1251_high[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C,
    0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0000, 0x2122, 0x0459, 0x203A,
    0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9,
    0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
};

static const unsigned long BYTE_ORDER_MARK = 0xFEFF;

// The 1251 byte of a character, or -1.
static int cp1251_byte(unsigned long code)
{
    if (code < 0x80)
        return (int)code;
    // U+0430 gives 0x20 + 0xC0 = 0xE0.
    if (code >= 0x0410 && code <= 0x044F)
        return (int)(code - 0x0410 + 0xC0);
    // The index is the distance from 0x80: U+20AC stands at index 8, so its byte is 0x88.
    for (int i = 0; i < 64; ++i)
        if (cp1251_high[i] != 0 && cp1251_high[i] == code)
            return 0x80 + i;
    return -1;
}

// One byte more: 1 with a whole character in *code, 0 when more must come,
// -1 when the sequence is no UTF-8 (an overlong form, a surrogate, past
// U+10FFFF, a stray or missing continuation byte); the reader starts afresh.
static int utf8_step(struct utf8_reader *r, unsigned char byte, unsigned long *code)
{
    if (r->needed == 0) {
        if (byte < 0x80) {
            *code = byte;
            return 1;
        }
        // 0xC0 and 0xC1 could only begin overlong forms, and leads above 0xF4 only codes past
        // U+10FFFF, so they are refused here.
        if (byte >= 0xC2 && byte <= 0xDF)
            r->needed = 1, r->code = byte & 0x1F, r->least = 0x80;
        else if (byte >= 0xE0 && byte <= 0xEF)
            r->needed = 2, r->code = byte & 0x0F, r->least = 0x800;
        else if (byte >= 0xF0 && byte <= 0xF4)
            r->needed = 3, r->code = byte & 0x07, r->least = 0x10000;
        else
            return -1;
        return 0;
    }
    if ((byte & 0xC0) != 0x80) {
        r->needed = 0;
        return -1;
    }
    // Each continuation byte adds six bits: 0xD0 0x96 starts as 0x10 and becomes 0x400 | 0x16 =
    // U+0416.
    r->code = (r->code << 6) | (byte & 0x3F);
    if (--r->needed > 0)
        return 0;
    // The length alone does not prove the form: 0xE0 0x80 0x80 decodes to 0, below its least of
    // 0x800.
    if (r->code < r->least || r->code > 0x10FFFF || (r->code >= 0xD800 && r->code <= 0xDFFF))
        return -1;
    *code = r->code;
    return 1;
}

// Bytes below 0x80 from i on, 32 at a time, then eight, then one by one.
static size_t ascii_run(const unsigned char *bytes, size_t i, size_t count)
{
    while (i + 32 <= count) {
        unsigned long long words[4];
        // Copying avoids any demand on the alignment of bytes + i; the mask tests the top bit of
        // every byte, so byte order does not matter.
        memcpy(words, bytes + i, sizeof words);
        if ((words[0] | words[1] | words[2] | words[3]) & 0x8080808080808080ULL)
            break;
        i += 32;
    }
    while (i + 8 <= count) {
        unsigned long long word;
        memcpy(&word, bytes + i, sizeof word);
        if (word & 0x8080808080808080ULL)
            break;
        i += 8;
    }
    // Finds the exact stopping byte after a wider step met a high bit, and handles the tail.
    while (i < count && bytes[i] < 0x80)
        ++i;
    return i;
}

void file_text_scan_start(struct file_text_scan *scan)
{
    // Zeroed offsets would read as trouble at byte 0, so both markers are set after the memset.
    memset(scan, 0, sizeof *scan);
    scan->invalid = NOWHERE;
    scan->lacking = NOWHERE;
}

// A letter of the Cyrillic block, as UTF-8 Russian text is made of.
static int cyrillic(unsigned long code)
{
    return code >= 0x0400 && code <= 0x04FF;
}

int file_text_scan_bytes(struct file_text_scan *scan, const unsigned char *bytes, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        if (scan->utf8.needed == 0) {
            size_t run = ascii_run(bytes, i, count);
            if (run > i)
                scan->cyrillic_before = 0;
            i = run;
            if (i == count)
                break;
            scan->sequence = scan->offset + i;
        }
        unsigned long code = NONE;
        int step = utf8_step(&scan->utf8, bytes[i], &code);
        if (step < 0) {
            // Without a byte-order mark such a file is 1251; with one, it is refused.
            scan->invalid = scan->sequence;
            scan->offset += i + 1;
            return 0;
        }
        if (step == 0)
            continue;
        scan->multibyte = 1;
        if (cyrillic(code) && scan->cyrillic_before)
            scan->russian = 1;
        scan->cyrillic_before = cyrillic(code);
        if (code == BYTE_ORDER_MARK && scan->sequence == 0) {
            scan->bom = 1;
        } else if (cp1251_byte(code) < 0 && scan->lacking == NOWHERE) {
            scan->lacking = scan->sequence;
            if (scan->bom) {
                scan->offset += i + 1;
                return 0;
            }
        }
    }
    scan->offset += count;
    return 1;
}

void file_text_scan_cut(struct file_text_scan *scan)
{
    scan->utf8.needed = 0;
}

enum file_text_kind file_text_scan_end(struct file_text_scan *scan, unsigned long long *at)
{
    if (scan->utf8.needed > 0 && scan->invalid == NOWHERE)
        scan->invalid = scan->sequence; // the file ends inside a sequence
    if (scan->bom && scan->lacking != NOWHERE) {
        *at = scan->lacking;
        return FILE_TEXT_NOT_1251;
    }
    if (scan->bom && scan->invalid != NOWHERE) {
        *at = scan->invalid;
        return FILE_TEXT_BROKEN_UTF8;
    }
    if (scan->bom)
        return FILE_TEXT_UTF8;
    // The 1251 reading wins where the UTF-8 one holds no Russian text.
    if (scan->invalid != NOWHERE || !scan->multibyte || !scan->russian)
        return FILE_TEXT_1251;
    if (scan->lacking != NOWHERE) {
        *at = scan->lacking;
        return FILE_TEXT_NOT_1251;
    }
    return FILE_TEXT_UTF8;
}

void file_text_convert_start(struct file_text_convert *convert)
{
    memset(convert, 0, sizeof *convert);
}

long file_text_convert_bytes(struct file_text_convert *convert, unsigned char *bytes, size_t count)
{
    size_t out = 0;
    for (size_t i = 0; i < count; ++i) {
        if (convert->utf8.needed == 0) {
            size_t end = ascii_run(bytes, i, count);
            if (end > i) {
                // Every byte written has used up at least one byte of this block, so out never
                // passes i; the ranges may overlap, hence memmove.
                memmove(bytes + out, bytes + i, end - i);
                out += end - i;
                convert->started = 1;
                // Falls through to decode the byte at end in this same pass; continuing the loop
                // would skip it.
                i = end;
                if (i == count)
                    break;
            }
        }
        unsigned long code = NONE;
        int step = utf8_step(&convert->utf8, bytes[i], &code);
        if (step < 0)
            return -1;
        if (step == 0)
            continue;
        // Taken before started is set, so only the file's first character can be dropped as a
        // mark; a later U+FEFF fails the conversion.
        int first = !convert->started;
        convert->started = 1;
        if (first && code == BYTE_ORDER_MARK)
            continue;
        int byte = cp1251_byte(code);
        if (byte < 0)
            return -1;
        bytes[out++] = (unsigned char)byte;
    }
    return (long)out;
}

int file_text_convert_end(const struct file_text_convert *convert)
{
    return convert->utf8.needed == 0;
}
