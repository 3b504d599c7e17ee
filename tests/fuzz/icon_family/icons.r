# Icons of each kind for the icon targets: a ring in a disc-shaped mask,
# and colour members whose pixels run through the standard tables.
resource 'ICON' 128
  hex 0000 0000 001f f800 00ff ff00 01ff ff80 03ff ffc0 07ff ffe0 0fff fff0 1fff fff8
  hex 3ff8 1ffc 3fe0 07fc 3fc0 03fc 7f80 01fe 7f80 01fe 7f00 00fe 7f00 00fe 7f00 00fe
  hex 7f00 00fe 7f00 00fe 7f00 00fe 7f80 01fe 7f80 01fe 3fc0 03fc 3fe0 07fc 3ff8 1ffc
  hex 1fff fff8 0fff fff0 07ff ffe0 03ff ffc0 01ff ff80 00ff ff00 001f f800 0000 0000
end

resource 'ICN#' 128
  icon <<END
................................
...........XXXXXXXXXX...........
........XXXXXXXXXXXXXXXX........
.......XXXXXXXXXXXXXXXXXX.......
......XXXXXXXXXXXXXXXXXXXX......
.....XXXXXXXXXXXXXXXXXXXXXX.....
....XXXXXXXXXXXXXXXXXXXXXXXX....
...XXXXXXXXXXXXXXXXXXXXXXXXXX...
..XXXXXXXXXXX......XXXXXXXXXXX..
..XXXXXXXXX..........XXXXXXXXX..
..XXXXXXXX............XXXXXXXX..
.XXXXXXXX..............XXXXXXXX.
.XXXXXXXX..............XXXXXXXX.
.XXXXXXX................XXXXXXX.
.XXXXXXX................XXXXXXX.
.XXXXXXX................XXXXXXX.
.XXXXXXX................XXXXXXX.
.XXXXXXX................XXXXXXX.
.XXXXXXX................XXXXXXX.
.XXXXXXXX..............XXXXXXXX.
.XXXXXXXX..............XXXXXXXX.
..XXXXXXXX............XXXXXXXX..
..XXXXXXXXX..........XXXXXXXXX..
..XXXXXXXXXXX......XXXXXXXXXXX..
...XXXXXXXXXXXXXXXXXXXXXXXXXX...
....XXXXXXXXXXXXXXXXXXXXXXXX....
.....XXXXXXXXXXXXXXXXXXXXXX.....
......XXXXXXXXXXXXXXXXXXXX......
.......XXXXXXXXXXXXXXXXXX.......
........XXXXXXXXXXXXXXXX........
...........XXXXXXXXXX...........
................................
END
  mask <<END
................................
...........XXXXXXXXXX...........
........XXXXXXXXXXXXXXXX........
.......XXXXXXXXXXXXXXXXXX.......
......XXXXXXXXXXXXXXXXXXXX......
.....XXXXXXXXXXXXXXXXXXXXXX.....
....XXXXXXXXXXXXXXXXXXXXXXXX....
...XXXXXXXXXXXXXXXXXXXXXXXXXX...
..XXXXXXXXXXXXXXXXXXXXXXXXXXXX..
..XXXXXXXXXXXXXXXXXXXXXXXXXXXX..
..XXXXXXXXXXXXXXXXXXXXXXXXXXXX..
.XXXXXXXXXXXXXXXXXXXXXXXXXXXXXX.
.XXXXXXXXXXXXXXXXXXXXXXXXXXXXXX.
.XXXXXXXXXXXXXXXXXXXXXXXXXXXXXX.
.XXXXXXXXXXXXXXXXXXXXXXXXXXXXXX.
.XXXXXXXXXXXXXXXXXXXXXXXXXXXXXX.
.XXXXXXXXXXXXXXXXXXXXXXXXXXXXXX.
.XXXXXXXXXXXXXXXXXXXXXXXXXXXXXX.
.XXXXXXXXXXXXXXXXXXXXXXXXXXXXXX.
.XXXXXXXXXXXXXXXXXXXXXXXXXXXXXX.
.XXXXXXXXXXXXXXXXXXXXXXXXXXXXXX.
..XXXXXXXXXXXXXXXXXXXXXXXXXXXX..
..XXXXXXXXXXXXXXXXXXXXXXXXXXXX..
..XXXXXXXXXXXXXXXXXXXXXXXXXXXX..
...XXXXXXXXXXXXXXXXXXXXXXXXXX...
....XXXXXXXXXXXXXXXXXXXXXXXX....
.....XXXXXXXXXXXXXXXXXXXXXX.....
......XXXXXXXXXXXXXXXXXXXX......
.......XXXXXXXXXXXXXXXXXX.......
........XXXXXXXXXXXXXXXX........
...........XXXXXXXXXX...........
................................
END
end

resource 'icl4' 128
  hex 0369 cf25 8be1 47ad 0369 cf25 8be1 47ad 58be 147a d036 9cf2 58be 147a d036 9cf2
  hex ad03 69cf 258b e147 ad03 69cf 258b e147 f258 be14 7ad0 369c f258 be14 7ad0 369c
  hex 47ad 0369 cf25 8be1 47ad 0369 cf25 8be1 9cf2 58be 147a d036 9cf2 58be 147a d036
  hex e147 ad03 69cf 258b e147 ad03 69cf 258b 369c f258 be14 7ad0 369c f258 be14 7ad0
  hex 8be1 47ad 0369 cf25 8be1 47ad 0369 cf25 d036 9cf2 58be 147a d036 9cf2 58be 147a
  hex 258b e147 ad03 69cf 258b e147 ad03 69cf 7ad0 369c f258 be14 7ad0 369c f258 be14
  hex cf25 8be1 47ad 0369 cf25 8be1 47ad 0369 147a d036 9cf2 58be 147a d036 9cf2 58be
  hex 69cf 258b e147 ad03 69cf 258b e147 ad03 be14 7ad0 369c f258 be14 7ad0 369c f258
  hex 0369 cf25 8be1 47ad 0369 cf25 8be1 47ad 58be 147a d036 9cf2 58be 147a d036 9cf2
  hex ad03 69cf 258b e147 ad03 69cf 258b e147 f258 be14 7ad0 369c f258 be14 7ad0 369c
  hex 47ad 0369 cf25 8be1 47ad 0369 cf25 8be1 9cf2 58be 147a d036 9cf2 58be 147a d036
  hex e147 ad03 69cf 258b e147 ad03 69cf 258b 369c f258 be14 7ad0 369c f258 be14 7ad0
  hex 8be1 47ad 0369 cf25 8be1 47ad 0369 cf25 d036 9cf2 58be 147a d036 9cf2 58be 147a
  hex 258b e147 ad03 69cf 258b e147 ad03 69cf 7ad0 369c f258 be14 7ad0 369c f258 be14
  hex cf25 8be1 47ad 0369 cf25 8be1 47ad 0369 147a d036 9cf2 58be 147a d036 9cf2 58be
  hex 69cf 258b e147 ad03 69cf 258b e147 ad03 be14 7ad0 369c f258 be14 7ad0 369c f258
end

resource 'icl8' 128
  hex 0003 0609 0c0f 1215 181b 1e21 2427 2a2d 3033 3639 3c3f 4245 484b 4e51 5457 5a5d
  hex 0508 0b0e 1114 171a 1d20 2326 292c 2f32 3538 3b3e 4144 474a 4d50 5356 595c 5f62
  hex 0a0d 1013 1619 1c1f 2225 282b 2e31 3437 3a3d 4043 4649 4c4f 5255 585b 5e61 6467
  hex 0f12 1518 1b1e 2124 272a 2d30 3336 393c 3f42 4548 4b4e 5154 575a 5d60 6366 696c
  hex 1417 1a1d 2023 2629 2c2f 3235 383b 3e41 4447 4a4d 5053 5659 5c5f 6265 686b 6e71
  hex 191c 1f22 2528 2b2e 3134 373a 3d40 4346 494c 4f52 5558 5b5e 6164 676a 6d70 7376
  hex 1e21 2427 2a2d 3033 3639 3c3f 4245 484b 4e51 5457 5a5d 6063 6669 6c6f 7275 787b
  hex 2326 292c 2f32 3538 3b3e 4144 474a 4d50 5356 595c 5f62 6568 6b6e 7174 777a 7d80
  hex 282b 2e31 3437 3a3d 4043 4649 4c4f 5255 585b 5e61 6467 6a6d 7073 7679 7c7f 8285
  hex 2d30 3336 393c 3f42 4548 4b4e 5154 575a 5d60 6366 696c 6f72 7578 7b7e 8184 878a
  hex 3235 383b 3e41 4447 4a4d 5053 5659 5c5f 6265 686b 6e71 7477 7a7d 8083 8689 8c8f
  hex 373a 3d40 4346 494c 4f52 5558 5b5e 6164 676a 6d70 7376 797c 7f82 8588 8b8e 9194
  hex 3c3f 4245 484b 4e51 5457 5a5d 6063 6669 6c6f 7275 787b 7e81 8487 8a8d 9093 9699
  hex 4144 474a 4d50 5356 595c 5f62 6568 6b6e 7174 777a 7d80 8386 898c 8f92 9598 9b9e
  hex 4649 4c4f 5255 585b 5e61 6467 6a6d 7073 7679 7c7f 8285 888b 8e91 9497 9a9d a0a3
  hex 4b4e 5154 575a 5d60 6366 696c 6f72 7578 7b7e 8184 878a 8d90 9396 999c 9fa2 a5a8
  hex 5053 5659 5c5f 6265 686b 6e71 7477 7a7d 8083 8689 8c8f 9295 989b 9ea1 a4a7 aaad
  hex 5558 5b5e 6164 676a 6d70 7376 797c 7f82 8588 8b8e 9194 979a 9da0 a3a6 a9ac afb2
  hex 5a5d 6063 6669 6c6f 7275 787b 7e81 8487 8a8d 9093 9699 9c9f a2a5 a8ab aeb1 b4b7
  hex 5f62 6568 6b6e 7174 777a 7d80 8386 898c 8f92 9598 9b9e a1a4 a7aa adb0 b3b6 b9bc
  hex 6467 6a6d 7073 7679 7c7f 8285 888b 8e91 9497 9a9d a0a3 a6a9 acaf b2b5 b8bb bec1
  hex 696c 6f72 7578 7b7e 8184 878a 8d90 9396 999c 9fa2 a5a8 abae b1b4 b7ba bdc0 c3c6
  hex 6e71 7477 7a7d 8083 8689 8c8f 9295 989b 9ea1 a4a7 aaad b0b3 b6b9 bcbf c2c5 c8cb
  hex 7376 797c 7f82 8588 8b8e 9194 979a 9da0 a3a6 a9ac afb2 b5b8 bbbe c1c4 c7ca cdd0
  hex 787b 7e81 8487 8a8d 9093 9699 9c9f a2a5 a8ab aeb1 b4b7 babd c0c3 c6c9 cccf d2d5
  hex 7d80 8386 898c 8f92 9598 9b9e a1a4 a7aa adb0 b3b6 b9bc bfc2 c5c8 cbce d1d4 d7da
  hex 8285 888b 8e91 9497 9a9d a0a3 a6a9 acaf b2b5 b8bb bec1 c4c7 cacd d0d3 d6d9 dcdf
  hex 878a 8d90 9396 999c 9fa2 a5a8 abae b1b4 b7ba bdc0 c3c6 c9cc cfd2 d5d8 dbde e1e4
  hex 8c8f 9295 989b 9ea1 a4a7 aaad b0b3 b6b9 bcbf c2c5 c8cb ced1 d4d7 dadd e0e3 e6e9
  hex 9194 979a 9da0 a3a6 a9ac afb2 b5b8 bbbe c1c4 c7ca cdd0 d3d6 d9dc dfe2 e5e8 ebee
  hex 9699 9c9f a2a5 a8ab aeb1 b4b7 babd c0c3 c6c9 cccf d2d5 d8db dee1 e4e7 eaed f0f3
  hex 9b9e a1a4 a7aa adb0 b3b6 b9bc bfc2 c5c8 cbce d1d4 d7da dde0 e3e6 e9ec eff2 f5f8
end

resource 'ics#' 128
  hex 0000 0ff0 1ff8 3ffc 7c3e 781e 700e 700e 700e 700e 781e 7c3e 3ffc 1ff8 0ff0 0000
  hex 0000 0ff0 1ff8 3ffc 7ffe 7ffe 7ffe 7ffe 7ffe 7ffe 7ffe 7ffe 3ffc 1ff8 0ff0 0000
end

resource 'ics4' 128
  hex 0369 cf25 8be1 47ad 58be 147a d036 9cf2 ad03 69cf 258b e147 f258 be14 7ad0 369c
  hex 47ad 0369 cf25 8be1 9cf2 58be 147a d036 e147 ad03 69cf 258b 369c f258 be14 7ad0
  hex 8be1 47ad 0369 cf25 d036 9cf2 58be 147a 258b e147 ad03 69cf 7ad0 369c f258 be14
  hex cf25 8be1 47ad 0369 147a d036 9cf2 58be 69cf 258b e147 ad03 be14 7ad0 369c f258
end

resource 'ics8' 128
  hex 0003 0609 0c0f 1215 181b 1e21 2427 2a2d 0508 0b0e 1114 171a 1d20 2326 292c 2f32
  hex 0a0d 1013 1619 1c1f 2225 282b 2e31 3437 0f12 1518 1b1e 2124 272a 2d30 3336 393c
  hex 1417 1a1d 2023 2629 2c2f 3235 383b 3e41 191c 1f22 2528 2b2e 3134 373a 3d40 4346
  hex 1e21 2427 2a2d 3033 3639 3c3f 4245 484b 2326 292c 2f32 3538 3b3e 4144 474a 4d50
  hex 282b 2e31 3437 3a3d 4043 4649 4c4f 5255 2d30 3336 393c 3f42 4548 4b4e 5154 575a
  hex 3235 383b 3e41 4447 4a4d 5053 5659 5c5f 373a 3d40 4346 494c 4f52 5558 5b5e 6164
  hex 3c3f 4245 484b 4e51 5457 5a5d 6063 6669 4144 474a 4d50 5356 595c 5f62 6568 6b6e
  hex 4649 4c4f 5255 585b 5e61 6467 6a6d 7073 4b4e 5154 575a 5d60 6366 696c 6f72 7578
end

# A family with only its small members.
resource 'ics#' 129
  hex 0000 0ff0 1ff8 3ffc 7ffe 7ffe 7ffe 7ffe 7ffe 7ffe 7ffe 7ffe 3ffc 1ff8 0ff0 0000
  hex 0000 0ff0 1ff8 3ffc 7ffe 7ffe 7ffe 7ffe 7ffe 7ffe 7ffe 7ffe 3ffc 1ff8 0ff0 0000
end
