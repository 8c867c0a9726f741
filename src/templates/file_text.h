// What a template file's bytes are. Files are code page 1251, but one saved
// by a current editor is UTF-8: it starts with the byte-order mark, or it is
// valid UTF-8 throughout and, read so, holds Russian text: two Cyrillic
// letters in a row. The 1251 reading of valid UTF-8 never does (a 1251
// letter is never a UTF-8 continuation byte), so a list velmora saved is
// never taken for UTF-8 unless its every Cyrillic letter stands alone before
// a sign, twice in a row ("Р°Р±"). A UTF-8 file is converted to 1251 as it
// is read; one holding what 1251 cannot take is told before the list
// changes.
#ifndef VELMORA_FILE_TEXT_H
#define VELMORA_FILE_TEXT_H

#include <stddef.h>

enum file_text_kind {
    FILE_TEXT_1251,
    FILE_TEXT_UTF8,         // convert; a byte-order mark is skipped
    FILE_TEXT_NOT_1251,     // UTF-8 holding a character 1251 lacks
    FILE_TEXT_BROKEN_UTF8   // starts with the byte-order mark, then is no UTF-8
};

// A UTF-8 sequence being read, across blocks of the file.
struct utf8_reader {
    unsigned long code; // the character so far
    unsigned long least; // the smallest it may be in this many bytes
    int needed;         // continuation bytes still to come
};

struct file_text_scan {
    struct utf8_reader utf8;
    unsigned long long offset;   // bytes seen
    unsigned long long sequence; // where the sequence being read starts
    unsigned long long invalid;  // where the first sequence that is no UTF-8 starts; ~0: none
    unsigned long long lacking;  // where the first character 1251 lacks starts; ~0: none
    int bom;
    int multibyte;
    int cyrillic_before; // the character before was a Cyrillic letter
    int russian;         // two Cyrillic letters in a row were seen
};

void file_text_scan_start(struct file_text_scan *scan);
// 0 once the kind is settled and the rest of the file need not be seen.
int file_text_scan_bytes(struct file_text_scan *scan, const unsigned char *bytes, size_t count);
// The bytes seen end where the reading stopped, not where the file does: a
// sequence cut there is no fault of the file.
void file_text_scan_cut(struct file_text_scan *scan);
// The kind, and for the two refusals the offset of the byte at fault.
enum file_text_kind file_text_scan_end(struct file_text_scan *scan, unsigned long long *at);

// Converts UTF-8 to 1251 in place, block by block: the count of 1251 bytes
// now at the front, or -1 at a byte that is no UTF-8 or a character 1251
// lacks. A sequence cut by the block's end goes on in the next one; a
// byte-order mark at the very start is dropped.
struct file_text_convert {
    struct utf8_reader utf8;
    int started;
};
void file_text_convert_start(struct file_text_convert *convert);
long file_text_convert_bytes(struct file_text_convert *convert, unsigned char *bytes, size_t count);
// 0 when the file ended inside a sequence.
int file_text_convert_end(const struct file_text_convert *convert);

#endif
