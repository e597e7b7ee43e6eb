function expect_call_error (f, nout, message, varargin)
  % EXPECT_CALL_ERROR  Requires a call to end with an error whose message holds a text.
  %   expect_call_error (f, nout, message, args...) calls f (args...) with
  %   nout output variables (0 to 3, 0 being a statement) and fails unless
  %   the call ends with an error whose message contains message.
  try
    switch (nout)
      case 0
        f (varargin{:});
      case 1
        a = f (varargin{:});
      case 2
        [a, b] = f (varargin{:});
      otherwise
        [a, b, c] = f (varargin{:});
    end
  catch err
    if isempty (strfind (err.message, message))
      error ('expected "%s", got "%s"', message, err.message);
    end
    return;
  end
  error ('expected "%s", the call returned', message);
end
