function expect_error (f, nout, identifier, message, varargin)
  % EXPECT_ERROR  The tests' one error runner: a call must end with this error.
  %   expect_error (f, nout, identifier, message, args...) calls
  %   f (args...) with nout output variables (0 to 4, 0 being a statement)
  %   and fails unless the call ends with an error whose identifier is
  %   identifier and whose message is message, both exactly (Octave puts
  %   "<name>: " before a MEX file's text, so message includes it).
  try
    switch (nout)
      case 0
        f (varargin{:});
      case 1
        a = f (varargin{:});
      case 2
        [a, b] = f (varargin{:});
      case 3
        [a, b, c] = f (varargin{:});
      otherwise
        [a, b, c, d] = f (varargin{:});
    end
  catch err
    if ~strcmp (err.identifier, identifier) || ~strcmp (err.message, message)
      error ('expect_error:wrong', 'expected %s "%s", got %s "%s"', identifier, message, err.identifier, err.message);
    end
    return;
  end
  error ('expect_error:none', 'expected %s "%s", the call returned', identifier, message);
end
