# The colour cursor that cursors made from small colour icons are built
# on: a 16 x 16 colour cursor whose image, mask, hot spot, depth, colour
# table and pixels are replaced by the icon's. Blank until then.
resource 'crsr' 128 "Icon cursor"
  # header: colour cursor, pixel map at 0x60, pixels at 0x92, no expanded data
  hex 8001 00000060 00000092 00000000 0000 00000000
  # one-bit image and mask: blank
  hex 0000 0000 0000 0000 0000 0000 0000 0000
  hex 0000 0000 0000 0000 0000 0000 0000 0000
  hex 0000 0000 0000 0000 0000 0000 0000 0000
  hex 0000 0000 0000 0000 0000 0000 0000 0000
  # hot spot (0, 0); no expansion table; id 0
  hex 0000 0000 00000000 00000000
  # pixel map at 0x60: row bytes 2, bounds 0,0,16,16, one bit a pixel,
  # colour table at 0xB2
  hex 00000000 8002 0000 0000 0010 0010
  hex 0000 0000 00000000 00480000 00480000 0000
  hex 0001 0001 0001 00000000 000000B2 00000000
  # pixels at 0x92: 16 rows of 2 bytes, all white
  hex 0000 0000 0000 0000 0000 0000 0000 0000
  hex 0000 0000 0000 0000 0000 0000 0000 0000
  # colour table at 0xB2: white and black
  hex 00000000 0000 0001
  hex 0000 FFFF FFFF FFFF
  hex 0001 0000 0000 0000
end
