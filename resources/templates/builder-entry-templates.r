# The builder's script templates: every "***" becomes the new experiment's
# name. "Script Template" is a whole new script file; "Single Experiment
# Template" the definition (after "::") of a new experiment entry.
resource 'TEXT' 725 "Script Template"
  text <<END
#Mentova Script 1.0
# The script of ***, made by the builder.
Experiments:: ***

#> Experiment Definitions
***::
	Format: Factor
END
end

resource 'TEXT' 726 "Single Experiment Template"
  "\r\tFormat: Factor"
end
