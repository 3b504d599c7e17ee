# The bouncing logo's sounds: a short knock at each bounce and "bloop"
# when it lands.
resource 'snd ' 2001 "Bounce"
  rate 22050
  tone 660 40 60
end

resource 'snd ' 2002 "bloop"
  rate 22050
  tone 330 60 120
  tone 220 90 120
  tone 150 150 110
end
