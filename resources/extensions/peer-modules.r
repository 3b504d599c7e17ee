# Registrations of the modules that talk to outside peers: serial output to
# named ports, the EEG host's serial link and the eye tracker's host. The
# name is the registration; the data is never run.

resource 'QorX' 3100 "SerialComm(SCom:ODEV)"
  hex 00000000
end

resource 'QorX' 3101 "NetStation(EGIS:ODEV,DFIL)"
  hex 00000000
end

resource 'QorX' 3102 "Tobii(TOBI:ODEV)"
  hex 00000000
end
