/* The floor of loading a file: read it in 64 KB chunks and copy its lines
 * into fresh 4 KB blocks with a 3-byte index entry per line, the least
 * work any block-based line store can do; a line longer than a block gets
 * a block of its own, as large as it needs. Built by bench/load_bench.sh
 * and bench/large_bench.sh.
 *
 *   load_floor FILE      prints "LINES lines, BLOCKS blocks"
 */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#define CHUNK (64 * 1024)
#define BLOCK 4096
#define INDEX_ENTRY 3

static unsigned char **blocks;
static size_t block_count, block_room;
static unsigned char *cur;          /* block being filled */
static size_t text_end = BLOCK;     /* text grows down from the end */
static size_t cur_lines;            /* lines in the current block */

/* Starts a new block. */
static void new_block(void)
{
    if (block_count == block_room) {
        block_room = block_room ? block_room * 2 : 1024;
        blocks = realloc(blocks, block_room * sizeof *blocks);
        if (blocks == NULL)
            exit(1);
    }
    cur = malloc(BLOCK);
    if (cur == NULL)
        exit(1);
    blocks[block_count++] = cur;
    text_end = BLOCK;
    cur_lines = 0;
}

/* Copies one line (with its NUL) into the current block, starting another
 * when it does not fit; a line longer than a block gets one of its own. */
static void add_line(const char *text, size_t len)
{
    if (len + 1 > BLOCK - 16) {
        unsigned char *own = malloc(len + 1 + INDEX_ENTRY);
        if (own == NULL)
            exit(1);
        memcpy(own + INDEX_ENTRY, text, len);
        own[INDEX_ENTRY + len] = 0;
        new_block();
        free(cur);
        blocks[block_count - 1] = own;
        cur = NULL;
        return;
    }
    if (cur == NULL || (cur_lines + 1) * INDEX_ENTRY + len + 1 > text_end)
        new_block();
    text_end -= len + 1;
    memcpy(cur + text_end, text, len);
    cur[text_end + len] = 0;
    unsigned char *e = cur + cur_lines * INDEX_ENTRY;
    e[0] = (unsigned char)text_end;
    e[1] = (unsigned char)(text_end >> 8);
    e[2] = 0;
    cur_lines++;
}

int main(int argc, char **argv)
{
    size_t room = CHUNK + BLOCK;
    char *chunk = malloc(room);
    size_t rest = 0, total_lines = 0;
    if (chunk == NULL)
        return 1;
    if (argc != 2) {
        fprintf(stderr, "usage: load_floor FILE\n");
        return 2;
    }
    int fd = open(argv[1], O_RDONLY);
    if (fd < 0) {
        perror(argv[1]);
        return 1;
    }
    for (;;) {
        if (rest + CHUNK > room) {   /* an unfinished long line: double */
            room = 2 * (rest + CHUNK);
            chunk = realloc(chunk, room);
            if (chunk == NULL)
                return 1;
        }
        ssize_t n = read(fd, chunk + rest, CHUNK);
        if (n <= 0)
            break;
        size_t end = rest + (size_t)n, start = 0, look = rest;   /* the rest has no line end */
        for (;;) {
            const char *nl = memchr(chunk + look, '\n', end - look);
            if (nl == NULL)
                break;
            size_t len = (size_t)(nl - (chunk + start));
            add_line(chunk + start, len);
            total_lines++;
            start += len + 1;
            look = start;
        }
        rest = end - start;
        memmove(chunk, chunk + start, rest);
    }
    if (rest > 0) {
        add_line(chunk, rest);
        total_lines++;
    }
    close(fd);
    printf("%zu lines, %zu blocks\n", total_lines, block_count);
    return 0;
}
