# Pictures that ask for more than they hold, written byte by byte (for scripts/measure-bomb and
# the Windows smoke test, which have no native tools at hand).

# write_bomb FILE: RLE8, a 16384 x 16384 header (1 GiB decoded), a 256-colour palette, then
# 2.05 MB of data that ends the picture at once: just more than runs of 255 pixels could need.
write_bomb() {
  {
    # file header (offset 1078), info header: 40 bytes, 16384 x 16384, 1 plane, 8 bits, RLE8
    printf 'BM\x00\x00\x00\x00\x00\x00\x00\x00\x36\x04\x00\x00'
    printf '\x28\x00\x00\x00\x00\x40\x00\x00\x00\x40\x00\x00\x01\x00\x08\x00\x01\x00\x00\x00'
    printf '\x00\x00\x00\x00\x13\x0b\x00\x00\x13\x0b\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00'
    head -c 1024 /dev/zero
    printf '\x00\x01'
    head -c 2149998 /dev/zero
  } >"$1"
}

# write_header_over FILE: a 24-bit header of 4000 x 3000 pixels over 1 kB of rows.
write_header_over() {
  {
    printf 'BM\x00\x00\x00\x00\x00\x00\x00\x00\x36\x00\x00\x00'
    printf '\x28\x00\x00\x00\xa0\x0f\x00\x00\xb8\x0b\x00\x00\x01\x00\x18\x00\x00\x00\x00\x00'
    printf '\x00\x00\x00\x00\x13\x0b\x00\x00\x13\x0b\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00'
    head -c 1024 /dev/zero
  } >"$1"
}
