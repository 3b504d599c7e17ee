# The bug report form: the placeholders are filled in when a report opens,
# and the caret stands where "$START$" was.
resource 'TEXT' 1001 "Bug Report"
  text <<END
Mentova bug report
Version:   $VERSION$
System:    $SYSTEM$
Computer:  $MACHINE$
Date:      $DATE$
Script:    $SCRIPT$
Temporary memory: $TEMPMEM$

What happened, and what you did just before:
$START$

What you expected to happen:


Program data:
$DATA$
END
end
