// Public records of start-up, options and core services, and the basic
// types every subsystem shares.
#pragma once

#include <cstddef>
#include <cstdint>

// Bytes of text: NUL-terminated 8-bit strings.
typedef unsigned char char_u;
// Line numbers count from 1 and are 32-bit; byte columns are 16-bit.
typedef int32_t linenr_t;
typedef int16_t colnr_t;

// A definition that only stands in until the service's own subsystem
// provides the real one; the real (strong) definition always wins at link.
#define JUB_STANDIN __attribute__((weak))

// The allocator refuses single requests of this many bytes or more.
constexpr uint32_t MEM_MAX_ALLOC = 65520;
// Sizes of the two shared work buffers.
constexpr int IO_BUFFER_SIZE = 1025;
constexpr int NAME_BUFFER_SIZE = 256;

// A position in a buffer.
struct pos_rec {
    linenr_t lnum;   // line number, from 1
    colnr_t col;     // byte column, from 0
    colnr_t coladd;  // virtual-column offset
};

// The one general-purpose growing array (item block grown in steps).
struct grow_array_rec {
    int16_t count;      // items in use
    int16_t capacity;   // items that fit in the allocated block
    uint16_t item_size; // bytes per item
    int16_t grow_step;  // least number of items added when the block grows
    void *data;         // the block, or NULL
};

// One slot of a hash table.
struct hash_item_rec {
    uint32_t hash;  // the key's hash (valid when the slot holds a key)
    char_u *key;    // NULL: never used; &hash_removed_marker: removed; else the key
};

constexpr int HASH_SMALL_SIZE = 16;

// Open-addressing hash table of string keys stored inside their owners.
struct hash_table_rec {
    uint32_t mask;      // slot count - 1
    uint32_t used;      // slots holding a key
    uint32_t filled;    // slots holding a key or a removed mark
    int16_t locked;     // lock nesting: never resized while above 0
    int16_t grow_failed;
    hash_item_rec *array;
    hash_item_rec small_array[HASH_SMALL_SIZE];
};

// The shared work buffers, allocated at start-up and never freed.
extern char_u *io_buffer;
extern char_u *name_buffer;
